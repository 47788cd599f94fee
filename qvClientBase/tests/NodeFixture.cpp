#include "NodeFixture.h"

#include <stdlib.h>

#include <filesystem>

#include "hostLib/AtomicFile.h"
#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/DeploySettings.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/json/JsonText.h"

namespace clientbase::test {

void NodeFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "clientbase-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    hostLib::CLocalDB::SetStorePath(scratch_ + "/local.db");
    ASSERT_TRUE(hostLib::WriteFileAtomically(
        hostLib::DeploySettingsPath(),
        std::string("{\"client_token\":\"") + kTestToken + "\",\"rc4_key\":\"dummy-rc4-key\"}",
        0600));
    hostLib::SetLinkSender(hostLib::CMD_LINK_AUTH, [this](const char* data, int length, int) {
        sent_.emplace_back(data, static_cast<size_t>(length));
        return send_result_;
    });

    core_ = std::make_unique<qvCore>();
    network_ = new FakeNetwork;
    node_ = new ClientBaseFacade;
    clock_ = new CServerTime;
    core_->AddNode(NODE_NETWORK, network_);
    core_->AddNode(NODE_CLIENT_BASE, node_);
    core_->AddNode(NODE_TIME, clock_);
    core_->InitNodes();
    ASSERT_NE(hostLib::CommandMgr::Instance(), nullptr);
}

void NodeFixture::TearDown() {
    // The manager goes first: the commands it still holds leave the node's users as they die.
    core_->ReleaseNodes();
    EXPECT_EQ(hostLib::CommandMgr::Instance(), nullptr);
    qvEngine::MainLoop().RunReady();
    core_->RemoveNode(NODE_TIME);
    core_->RemoveNode(NODE_CLIENT_BASE);
    core_->RemoveNode(NODE_NETWORK);
    delete clock_;
    delete node_;
    delete network_;
    core_.reset();
    hostLib::SetLinkSender(hostLib::CMD_LINK_AUTH, nullptr);
    hostLib::CLocalDB::Close();
    hostLib::CLocalDB::SetStorePath("");
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

void NodeFixture::SetAuthServer(const std::string& cncHost,
                                int cncPort,
                                const std::string& ctcHost,
                                int ctcPort) {
    auto& entry = node_->GetClientLoginInfo()->Servers["Trade"];
    entry.CncHost = cncHost;
    entry.CncPort = cncPort;
    entry.CtcHost = ctcHost;
    entry.CtcPort = ctcPort;
}

std::vector<Json::Value> NodeFixture::Requests() const {
    std::vector<Json::Value> parsed;
    for (const std::string& wire : sent_) {
        Json::Value request;
        EXPECT_TRUE(qvEngine::JsonText::Parse(hostLib::CCodingConv::GBKToUTF8(wire), &request));
        parsed.push_back(request);
    }
    return parsed;
}

unsigned NodeFixture::Answer(const Json::Value& request, const std::string& r) {
    return network_->Answer("[" + qvEngine::JsonText::Write(request[0]) + "," +
                            qvEngine::JsonText::Write(request[1]) + "," + r + "]");
}

bool NodeFixture::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    return qvEngine::MainLoop().RunUntil(done, std::chrono::milliseconds(timeoutMs));
}

}  // namespace clientbase::test
