#include "TradeKitSession.h"

#include <stdlib.h>

#include <filesystem>
#include <ostream>

#include "BrokerSession.h"
#include "TradeKit/ModuleHost.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/DeploySettings.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/Dir.h"
#include "qvEngine/Log.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"

namespace qvsim {

std::ostream& operator<<(std::ostream& out, const SLoginNote& note) {
    return out << "(" << note.State << ", " << note.Progress << ", \"" << note.Text << "\")";
}

void LoginRecorder::OnLoginStatus(int state, int progress, const std::string& text) {
    notes.push_back({state, progress, text});
    if (onNote) {
        onNote(notes.back());
    }
}

bool LoginRecorder::Ended() const {
    for (const SLoginNote& note : notes) {
        if (note.State != tradeKit::LOGIN_NOTE_PROGRESS) {
            return true;
        }
    }
    return false;
}

void TradeKitSuite::SetUpTestSuite() {
    qvEngine::CLog::instance();
}

void TradeKitSuite::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tradekit-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    qvEngine::CDir::OverrideRoot(root_);
    hostLib::CLocalDB::Close();
    hostLib::CLocalDB::SetStorePath("");
    qvEngine::SetPromptHook(
        [this](const std::string& text, const std::string&) { prompts_.push_back(text); });
}

void TradeKitSuite::TearDown() {
    if (initialized_) {
        Exit();
    }
    broker_.reset();
    qvEngine::SetPromptHook(nullptr);
    hostLib::CLocalDB::Close();
    qvEngine::CDir::OverrideRoot("");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void TradeKitSuite::StartBroker(const std::vector<std::string>& serverArgs) {
    std::vector<std::string> words;
    for (const std::string& arg : serverArgs) {
        words.push_back("--server-arg");
        words.push_back(arg);
    }
    std::string error;
    broker_ = CBrokerProcess::Start(root_, &error, words);
    ASSERT_TRUE(broker_) << error;
}

void TradeKitSuite::WriteDummyDeploySettings() {
    std::filesystem::create_directories(qvEngine::CDir().ConfigDir);
    Json::Value settings(Json::objectValue);
    settings["rc4_key"] = kDummyRc4Key;
    settings["client_token"] = kDummyToken;
    ASSERT_TRUE(hostLib::WriteFileAtomically(hostLib::DeploySettingsPath(),
                                             qvEngine::JsonText::Write(settings), 0600));
}

void TradeKitSuite::Init() {
    ASSERT_EQ(tradeKit::InitModule(), 1);
    initialized_ = true;
    base_ = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    ASSERT_NE(base_, nullptr);
}

int TradeKitSuite::Exit() {
    initialized_ = false;
    return tradeKit::ExitModule();
}

void TradeKitSuite::UseServer(const std::string& kind, int port) {
    qvEngine::ClientLoginInfo* settings = base_->GetClientLoginInfo();
    settings->Line = 1;
    auto& entry = settings->Servers[kind];
    entry.CtcHost = entry.CncHost = "127.0.0.1";
    entry.CtcPort = entry.CncPort = port;
}

std::vector<std::string> TradeKitSuite::AuthBesideBroker(std::vector<std::string> args) const {
    const std::vector<std::string> shared = {
        "--rc4-key-file",       broker_->SecretFile("rc4_key"),
        "--token-file",         broker_->SecretFile("client_token"),
        "--session-file",       broker_->RunFile("sessions.jsonl"),
        "--trade-server",       broker_->Address("trade_gateway"),
        "--query-server",       broker_->Address("query"),
        "--market-server",      broker_->Address("market"),
        "--market-down-server", broker_->Address("market_down")};
    args.insert(args.end(), shared.begin(), shared.end());
    return args;
}

}  // namespace qvsim
