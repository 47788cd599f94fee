#include "GatewaySuite.h"

#include <fstream>

#include "BrokerSession.h"
#include "GatewayLogIn.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace qvsim {

CPluginSuite* GatewaySuite::suite_ = nullptr;
int GatewaySuite::runs_ = 0;

void GatewaySuite::StartModules(std::vector<std::string> modules) {
    suite_ = new CPluginSuite(std::move(modules));
    std::string error;
    ASSERT_TRUE(suite_->Start(kDummyRc4Key, kDummyToken, &error)) << error;
    ASSERT_NE(hostLib::CommandMgr::Instance(), nullptr);
    hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
}

void GatewaySuite::TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
}

void GatewaySuite::SetUp() {
    ASSERT_NE(suite_, nullptr);
    ASSERT_NE(hostLib::CommandMgr::Instance(), nullptr);
    hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
}

void GatewaySuite::TearDown() {
    if (auto* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
        network->CloseTradeServer();
        network->CloseAuthServer();
        network->CloseQueryServer();
    }
    gateway_.reset();
    query_.reset();
    auth_.reset();
}

void GatewaySuite::LogIn(std::vector<std::string> args,
                         const std::string& sessionKey,
                         bool withQueryServer) {
    const std::string run = std::to_string(++runs_);
    const std::string sessions = suite_->Folder() + "/sessions-" + run + ".jsonl";
    push_file_ = suite_->Folder() + "/pushes-" + run + ".jsonl";
    std::ofstream(push_file_).flush();
    args.insert(args.end(), {"--push-file", push_file_});
    std::vector<std::string> authArgs;
    if (withQueryServer) {
        const std::string book = suite_->Folder() + "/book-" + run + ".json";
        query_ = StartSim("query_server.py", {"--rc4-key", kDummyRc4Key, "--session-file", sessions,
                                              "--book-file", book});
        ASSERT_TRUE(query_);
        args.insert(args.end(), {"--book-file", book});
        authArgs = {"--query-server", "127.0.0.1:" + std::to_string(query_->Port())};
    }
    LinkMessages links;
    ASSERT_NO_FATAL_FAILURE(
        LogInTrader({sessions, kInvestorId, sessionKey, args, authArgs}, links, &gateway_, &auth_));
    ASSERT_NO_FATAL_FAILURE(AuthenticateGateway(*gateway_));
}

void GatewaySuite::Push(int code, const std::string& body) const {
    std::ofstream(push_file_, std::ios::app)
        << "{\"push\":" << code << ",\"body\":" << body << "}\n";
}

std::string GatewaySuite::WriteFile(const std::string& name, const std::string& text) const {
    const std::string path = suite_->Folder() + "/" + std::to_string(runs_ + 1) + "-" + name;
    std::ofstream(path) << text;
    return path;
}

}  // namespace qvsim
