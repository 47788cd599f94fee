// The upgrader's conversation in the test's process against tests/sim/update_server.py: each test
// has a scratch data folder whose config/deploy.json holds the public key the server made for its
// run, and a window that records the worker's messages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "upgrader/Conversation.h"

namespace upgraderTest {

class RecordingWindow : public upgrader::IUpdateWindow {
public:
    void Fail() override { Add("Fail"); }
    void AskInstall() override { Add("AskInstall"); }
    void ShowList() override { Add("ShowList"); }
    void ScriptReady() override { Add("ScriptReady"); }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

private:
    void Add(const char* name) {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(name);
    }
    std::mutex mutex_;
    std::vector<std::string> messages_;  // guarded by mutex_
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

class UpgraderSuite : public testing::Test {
protected:
    void SetUp() override;

    // Starts the server with args (the key and export folder added) and writes its key into the
    // data folder's deployment settings.
    std::unique_ptr<qvsim::CSimProcess> StartServer(std::vector<std::string> args);
    // The arguments of a client at version 1.0.0.0 with script 0.0.0.0001, user "trader".
    upgrader::UpdateArgs Args(int port) const;
    // Runs a conversation to its end; the worker's messages in order.
    std::vector<std::string> Run(const upgrader::UpdateArgs& args,
                                 std::chrono::milliseconds wait = upgrader::kDefaultReplyWait);
    upgrader::ConversationSetup ConversationFor(const upgrader::UpdateArgs& args,
                                                std::chrono::milliseconds wait) const;

    // The request letters the server heard, in order ("LUVN").
    static std::string Letters(const qvsim::CSimProcess& server);
    // The request of the given letter (the first one), or null.
    static Json::Value RequestOf(const qvsim::CSimProcess& server, char letter);

    std::string Exported(const std::string& name) const { return ReadFile(export_ + "/" + name); }
    std::string ScriptFile() const { return upgrader::ScriptPath(data_); }
    std::string ScriptTemp() const { return upgrader::ScriptTempPath(data_); }
    std::string Installer() const { return upgrader::InstallerPath(data_, "qvSetup"); }
    void PutOldScript() const;

    static constexpr char kOldScript[] = "version = \"0.0.0.0001\"\n-- the script in use\n";

    std::string folder_;
    std::string data_;
    std::string export_;
    upgrader::UpdateSettings settings_;
    upgrader::UpdateState state_;
};

}  // namespace upgraderTest
