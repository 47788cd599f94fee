#include "MarketFixture.h"

#include <stdlib.h>

#include <filesystem>

#include "hostLib/AtomicFile.h"
#include "hostLib/CodingConv.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/DeploySettings.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/json/JsonText.h"

namespace market::test {

namespace {

constexpr unsigned kLinks[] = {hostLib::CMD_LINK_TRADE, hostLib::CMD_LINK_AUTH,
                               hostLib::CMD_LINK_MARKET, hostLib::CMD_LINK_MARKET_AUTH,
                               hostLib::CMD_LINK_MARKET_DOWN};

}  // namespace

void MarketFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "market-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    hostLib::CLocalDB::SetStorePath(scratch_ + "/local.db");
    ASSERT_TRUE(hostLib::WriteFileAtomically(
        hostLib::DeploySettingsPath(),
        std::string("{\"client_token\":\"") + kTestToken + "\",\"rc4_key\":\"dummy-rc4-key\"}",
        0600));
    for (unsigned link : kLinks) {
        // The market link has no sender: nothing keeps it open yet.
        if (link == hostLib::CMD_LINK_MARKET) {
            continue;
        }
        hostLib::SetLinkSender(link, [this, link](const char* data, int length, int) {
            sent_[link].emplace_back(data, static_cast<size_t>(length));
            return 1;
        });
    }
    core_ = std::make_unique<qvCore>();
    network_ = MakeNetwork();
    base_ = new ClientBaseFacade;
    clock_ = new CServerTime;
    node_ = new qvMarketImpl;
    core_->AddNode(NODE_NETWORK, network_);
    core_->AddNode(NODE_CLIENT_BASE, base_);
    core_->AddNode(NODE_TIME, clock_);
    core_->AddNode(NODE_MARKET, node_);
    core_->InitNodes();
    ASSERT_NE(hostLib::CommandMgr::Instance(), nullptr);
}

void MarketFixture::TearDown() {
    core_->ReleaseNodes();
    qvEngine::MainLoop().RunReady();
    core_->RemoveNode(NODE_MARKET);
    core_->RemoveNode(NODE_TIME);
    core_->RemoveNode(NODE_CLIENT_BASE);
    core_->RemoveNode(NODE_NETWORK);
    delete node_;
    delete clock_;
    delete base_;
    delete network_;
    core_.reset();
    for (unsigned link : kLinks) {
        hostLib::SetLinkSender(link, nullptr);
    }
    hostLib::CLocalDB::Close();
    hostLib::CLocalDB::SetStorePath("");
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

void MarketFixture::SetMarketEntry(const std::string& cncHost,
                                   int cncPort,
                                   const std::string& ctcHost,
                                   int ctcPort) {
    auto& entry = base_->GetClientLoginInfo()->Servers["Market"];
    entry.CncHost = cncHost;
    entry.CncPort = cncPort;
    entry.CtcHost = ctcHost;
    entry.CtcPort = ctcPort;
}

std::vector<Json::Value> MarketFixture::Sent(unsigned link) const {
    std::vector<Json::Value> parsed;
    auto it = sent_.find(link);
    if (it == sent_.end()) {
        return parsed;
    }
    for (const std::string& wire : it->second) {
        Json::Value request;
        EXPECT_TRUE(qvEngine::JsonText::Parse(hostLib::CCodingConv::GBKToUTF8(wire), &request));
        parsed.push_back(request);
    }
    return parsed;
}

Json::Value MarketFixture::SentCode(unsigned link, int code) const {
    for (const Json::Value& request : Sent(link)) {
        if (request.isArray() && request[0].isInt() && request[0].asInt() == code) {
            return request;
        }
    }
    return Json::Value();
}

void MarketFixture::Answer(unsigned link, const Json::Value& request, const std::string& r) {
    ASSERT_TRUE(request.isArray());
    const std::string text = "[" + qvEngine::JsonText::Write(request[0]) + "," +
                             qvEngine::JsonText::Write(request[1]) + "," + r + "]";
    const std::string wire = hostLib::CCodingConv::UTF8ToGBK(text);
    const hostLib::EFeedbackEntry entry =
        link == hostLib::CMD_LINK_TRADE         ? hostLib::FEEDBACK_CMD
        : link == hostLib::CMD_LINK_MARKET      ? hostLib::FEEDBACK_MARKET
        : link == hostLib::CMD_LINK_MARKET_DOWN ? hostLib::FEEDBACK_MARKET_DOWN
                                                : hostLib::FEEDBACK_AUTHEN;
    hostLib::CommandMgr::Instance()->Dispatch(entry, wire.data(), static_cast<int>(wire.size()));
}

}  // namespace market::test
