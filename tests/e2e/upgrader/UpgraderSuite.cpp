#include "UpgraderSuite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "upgrader/DataFolder.h"

namespace upgraderTest {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

void UpgraderSuite::SetUp() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const char* home = std::getenv("XDG_DATA_HOME");
    folder_ = std::string(home != nullptr ? home : "/tmp") + "/" + name;
    std::filesystem::remove_all(folder_);
    data_ = folder_ + "/data";
    export_ = folder_ + "/export";
    ASSERT_TRUE(upgrader::MakePrivateFolders(data_ + "/config"));
    ASSERT_TRUE(upgrader::MakePrivateFolders(export_));
}

std::unique_ptr<qvsim::CSimProcess> UpgraderSuite::StartServer(std::vector<std::string> args) {
    const std::string keyFile = folder_ + "/public_key";
    args.insert(args.end(), {"--public-key-file", keyFile, "--export-dir", export_});
    std::string error;
    auto server = qvsim::CSimProcess::Start("update_server.py", args, &error);
    EXPECT_TRUE(server) << error;
    if (!server) {
        return nullptr;
    }
    std::string key = ReadFile(keyFile);
    while (!key.empty() && key.back() == '\n') {
        key.pop_back();
    }
    const std::string deploy = data_ + "/config/deploy.json";
    unlink(deploy.c_str());
    const int fd = open(deploy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const std::string text = "{\"update_public_key\": \"" + key + "\"}\n";
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    EXPECT_EQ(upgrader::ReadUpdateSettings(deploy, &settings_), upgrader::SettingsResult::kOk);
    return server;
}

upgrader::UpdateArgs UpgraderSuite::Args(int port) const {
    upgrader::UpdateArgs args;
    args.ClientVersion = "1.0.0.0";
    args.Number = 32;
    args.Title = "岫澜期货交易系统";
    args.User = "trader";
    args.Server = "127.0.0.1";
    args.Port = port;
    args.ScriptVersion = "0.0.0.0001";
    return args;
}

upgrader::ConversationSetup UpgraderSuite::ConversationFor(const upgrader::UpdateArgs& args,
                                                           std::chrono::milliseconds wait) const {
    upgrader::ConversationSetup setup;
    setup.Args = args;
    setup.DataFolder = data_;
    setup.Settings = settings_;
    setup.ReplyWait = wait;
    return setup;
}

std::vector<std::string> UpgraderSuite::Run(const upgrader::UpdateArgs& args,
                                            std::chrono::milliseconds wait) {
    RecordingWindow window;
    upgrader::UpdateConversation conversation(ConversationFor(args, wait), state_, window);
    conversation.Run();
    return window.Messages();
}

std::string UpgraderSuite::Letters(const qvsim::CSimProcess& server) {
    // The last request of a run ("O" goes unanswered) may still be on its way into the record when
    // the upgrader has ended: wait until every connection the server took is recorded as closed.
    for (int waited = 0; waited < 600; ++waited) {
        if (server.Records("connect").size() == server.Records("close").size()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string letters;
    for (const Json::Value& request : server.Records("request")) {
        letters += request["type"].asString();
    }
    return letters;
}

Json::Value UpgraderSuite::RequestOf(const qvsim::CSimProcess& server, char letter) {
    for (const Json::Value& request : server.Records("request")) {
        if (request["type"].asString() == std::string(1, letter)) {
            return request;
        }
    }
    return Json::Value();
}

void UpgraderSuite::PutOldScript() const {
    WriteFile(ScriptFile(), kOldScript);
}

}  // namespace upgraderTest
