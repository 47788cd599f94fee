// The market node as the trading library meets it: the time, network, client-base, market and
// trader plug-ins loaded through the registry; an authentication against the simulated account
// server, the trade link to the simulated gateway with its gateway authentication, then the market
// log-in against the simulated market-authentication server and the grouped reference queries on
// the trade link. The getters answer from what the simulators sent; a refused log-in and failed
// queries reach their observers and leave the stores whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "GatewayLogIn.h"
#include "LoopWait.h"
#include "Recorders.h"
#include "SimProcess.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/DeploySettings.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/AuthenInfo.h"

using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

constexpr char kRc4Key[] = "0123456789abcdefghijklmnopqrstuvwxyz01";
constexpr char kToken[] = "E2eDummyClientToken000000000000000000000";
constexpr unsigned kAnswerTimeoutMs = 1500;

using qvsim::FeedbackRecorder;
using qvsim::LoadingRecorder;

class MarketE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = std::filesystem::temp_directory_path() / "market-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(scratch_.data()), nullptr);
        Json::Value settings(Json::objectValue);
        settings["rc4_key"] = kRc4Key;
        settings["client_token"] = kToken;
        ASSERT_TRUE(hostLib::WriteFileAtomically(hostLib::DeploySettingsPath(),
                                                 qvEngine::JsonText::Write(settings), 0600));
        // The simulators read the secrets from files, never from their command lines.
        ASSERT_TRUE(hostLib::WriteFileAtomically(TokenFile(), kToken, 0600));
        ASSERT_TRUE(hostLib::WriteFileAtomically(KeyFile(), kRc4Key, 0600));
        hostLib::CLocalDB::SetStorePath(scratch_ + "/local.db");

        gateway_ = Start("trade_gateway.py",
                         {"--rc4-key-file", KeyFile(), "--session-file", SessionFile()})
                       .release();
        auth_ = Start("auth_server.py",
                      {"--rc4-key-file", KeyFile(), "--token-file", TokenFile(), "--trade-server",
                       "127.0.0.1:" + std::to_string(gateway_->Port()), "--session-file",
                       SessionFile()})
                    .release();
        // Two market servers that answer: the log-in's subscribed list goes to one of them.
        Strings marketAuth = {"--token-file", TokenFile(), "--market-down-server",
                              "127.0.0.3:7103"};
        for (CSimProcess*& market : markets_) {
            market = Start("market_server.py", {}).release();
            ASSERT_NE(market, nullptr);
            marketAuth.push_back("--market-server");
            marketAuth.push_back("127.0.0.1:" + std::to_string(market->Port()));
        }
        market_auth_ = Start("market_auth.py", marketAuth).release();

        core_ = new qvCore;
        for (const char* module : kModules) {
            ASSERT_EQ(core_->LoadqvModule(module), 1) << module;
        }
        base_ = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
        network_ = qvGetNode<qvNetwork>(NODE_NETWORK);
        market_ = qvGetNode<qvMarket>(NODE_MARKET);
        trader_ = qvGetNode<qvTrader>(NODE_TRADER);
        ASSERT_TRUE(base_ && network_ && market_ && trader_);
        core_->InitNodes();
        ASSERT_NE(hostLib::CommandMgr::Instance(), nullptr);
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
        base_->SetClientMode(0);
        base_->SetLoginState(LOGIN_IDLE);
        UseServer("Trade", auth_->Port());
        UseServer("Market", market_auth_->Port());
    }
    static void TearDownTestSuite() {
        if (core_ != nullptr) {
            core_->ReleaseNodes();
            for (auto module = std::rbegin(kModules); module != std::rend(kModules); ++module) {
                core_->UnLoadqvModule(*module);
            }
        }
        delete core_;
        core_ = nullptr;
        delete market_auth_;
        for (CSimProcess* market : markets_) {
            delete market;
        }
        delete auth_;
        delete gateway_;
        hostLib::CLocalDB::Close();
        hostLib::CLocalDB::SetStorePath("");
        std::filesystem::remove_all(scratch_);
    }
    void SetUp() override { ASSERT_NE(market_, nullptr); }

    static std::string TokenFile() { return scratch_ + "/token"; }
    static std::string KeyFile() { return scratch_ + "/rc4key"; }
    // Where the authentication server writes the sessions it issues and the gateway reads them.
    static std::string SessionFile() { return scratch_ + "/sessions"; }

    static std::unique_ptr<CSimProcess> Start(const std::string& script, const Strings& args) {
        std::string error;
        std::unique_ptr<CSimProcess> sim = CSimProcess::Start(script, args, &error);
        EXPECT_TRUE(sim) << error;
        return sim;
    }

    static void UseServer(const std::string& kind, int port) {
        qvEngine::ClientLoginInfo* settings = base_->GetClientLoginInfo();
        settings->Line = 1;
        auto& entry = settings->Servers[kind];
        entry.CtcHost = entry.CncHost = "127.0.0.1";
        entry.CtcPort = entry.CncPort = port;
    }

    static bool WaitFor(const std::function<bool()>& done) {
        return RunLoopUntil(done, std::chrono::milliseconds(kAnswerTimeoutMs + 3000));
    }

    static constexpr const char* kModules[] = {"libqvTime.so", "libqvNetwork.so",
                                               "libqvClientBase.so", "libqvMarket.so",
                                               "libqvTrader.so"};
    static std::string scratch_;
    static CSimProcess* gateway_;
    static CSimProcess* auth_;
    static CSimProcess* market_auth_;
    static CSimProcess* markets_[2];
    static qvCore* core_;
    static qvClientBase* base_;
    static qvNetwork* network_;
    static qvMarket* market_;
    static qvTrader* trader_;
};

std::string MarketE2E::scratch_;
CSimProcess* MarketE2E::gateway_ = nullptr;
CSimProcess* MarketE2E::auth_ = nullptr;
CSimProcess* MarketE2E::market_auth_ = nullptr;
CSimProcess* MarketE2E::markets_[2] = {nullptr, nullptr};
qvCore* MarketE2E::core_ = nullptr;
qvClientBase* MarketE2E::base_ = nullptr;
qvNetwork* MarketE2E::network_ = nullptr;
qvMarket* MarketE2E::market_ = nullptr;
qvTrader* MarketE2E::trader_ = nullptr;

// The tests run in this order and build on each other's state.
TEST_F(MarketE2E, LogInLoadsTheReferenceDataTheGettersAnswerFrom) {
    ASSERT_NO_FATAL_FAILURE(
        qvsim::LogInThroughGateway(*auth_, *gateway_, "行情测试", "e2e-password"));
    LoadingRecorder loading;
    ASSERT_EQ(market_->LoginMarketServer(&loading), 1);
    ASSERT_TRUE(WaitFor([&] { return loading.Finished(); })) << market_auth_->Stderr();
    EXPECT_EQ(loading.got.back().text, "加载完成");

    // The market log-in's server lists.
    const SServerList* servers = network_->GetServerList();
    EXPECT_EQ(servers->Market, (std::set<SServerAddr>{{"127.0.0.1", markets_[0]->Port()},
                                                      {"127.0.0.1", markets_[1]->Port()}}));
    EXPECT_EQ(servers->MarketDown, (std::set<SServerAddr>{{"127.0.0.3", 7103}}));
    const std::vector<Json::Value> logins = market_auth_->Records("frame");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["type"].asInt(), 105);
    EXPECT_EQ(logins[0]["errors"].size(), 0u) << logins[0].toStyledString();
    EXPECT_EQ(logins[0]["line"].asString(), "ctc");
    EXPECT_EQ(logins[0]["answer"].asInt(), 10000);

    // The reference queries went to the gateway on the trade route, well formed.
    const std::vector<Json::Value> queries = gateway_->Records("frame");
    std::set<int> codes;
    for (const Json::Value& q : queries) {
        codes.insert(q["json"][0].asInt());
        EXPECT_EQ(q["errors"].size(), 0u) << q.toStyledString();
    }
    EXPECT_EQ(codes,
              (std::set<int>{9, 7008, 7032, 7033, 7311}));  // after the gateway authentication

    // Instruments, as the trading library asks for them during its log-in steps.
    FeedbackRecorder feedback;
    ASSERT_EQ(market_->QueryInstruments(&feedback), 1);
    ASSERT_TRUE(WaitFor([&] { return !feedback.got.empty(); })) << auth_->Stderr();
    EXPECT_EQ(feedback.got[0].code, 1005);
    EXPECT_EQ(feedback.got[0].result, 0) << feedback.got[0].text;

    EXPECT_EQ(market_->GetInstruments().size(), 3u);
    EXPECT_EQ(market_->GetInstrumentId("rb2410"), 101);
    EXPECT_EQ(market_->GetInstrumentCode(201), "cl2405");
    EXPECT_EQ(market_->GetVariety("rb2410"), "rb");
    EXPECT_EQ(market_->GetVariety("ag2406"), "ag");
    EXPECT_EQ(market_->GetExchangeNo("cl2405"), 6);
    EXPECT_EQ(market_->IsDomesticExchange("rb2410"), 1);
    EXPECT_EQ(market_->GetExchangeUnit("rb2410"), 10);
    EXPECT_EQ(market_->GetMinPriceUnit("ag2406"), 1);  // its tick 0.5 is no integer: the variety's
    EXPECT_EQ(market_->GetPriceDotCount("CL2405"), 2);
    EXPECT_EQ(market_->IsProductClass2("cl2405"), 1);
    EXPECT_EQ(market_->GetTimeZoneOffset("rb2410"), -28800);
    EXPECT_EQ(market_->GetTimeZoneOffset("cl2405"), 18000);
    EXPECT_EQ(market_->GetTradingDay("rb2410"), 20240305u);
    EXPECT_EQ(market_->GetTradingDay("cl2405"), 20240304u);
    EXPECT_EQ(market_->GetVarieties().size(), 3u);

    std::vector<qvEngine::STradeSession> sessions;
    market_->GetTradeSessions("rb2410", sessions);
    const std::vector<qvEngine::STradeSession> expected = {
        {21, 0, 23, 0}, {9, 0, 10, 15}, {10, 30, 11, 30}, {13, 30, 15, 0}};
    EXPECT_EQ(sessions, expected);
}

TEST_F(MarketE2E, RefusedMarketLogInReachesTheLoadingObserverAndKeepsTheStores) {
    for (const char* answer : {"refuse", "bad-status"}) {
        SCOPED_TRACE(answer);
        auto refusing = Start("market_auth.py", {"--token-file", TokenFile(), "--answer", answer});
        ASSERT_TRUE(refusing);
        UseServer("Market", refusing->Port());
        const size_t queriesBefore = gateway_->Records("frame").size();
        LoadingRecorder loading;
        ASSERT_EQ(market_->LoginMarketServer(&loading), 1);
        ASSERT_TRUE(WaitFor([&] { return !loading.got.empty(); })) << refusing->Stderr();
        EXPECT_EQ(loading.got[0].text, "登录行情认证失败:账户无行情权限");
        EXPECT_EQ(loading.got[0].finished, 0);
        // Nothing further was asked, and what was loaded stays.
        EXPECT_EQ(gateway_->Records("frame").size(), queriesBefore);
        EXPECT_EQ(market_->GetInstruments().size(), 3u);
        EXPECT_EQ(market_->GetVarieties().size(), 3u);
        EXPECT_EQ(market_->GetTradingDay("rb2410"), 20240305u);
    }
    UseServer("Market", market_auth_->Port());
}

TEST_F(MarketE2E, FailedQueriesReachTheirObserversAndKeepTheStores) {
    // An account server whose instrument list fails, and a gateway whose varieties fail.
    auto gateway = Start("trade_gateway.py", {"--rc4-key-file", KeyFile(), "--reference-fail",
                                              "7008", "--session-file", SessionFile()});
    auto auth =
        Start("auth_server.py", {"--rc4-key-file", KeyFile(), "--token-file", TokenFile(),
                                 "--reference-fail", "1005", "--session-file", SessionFile()});
    ASSERT_TRUE(auth && gateway);
    network_->CloseAuthServer();
    UseServer("Trade", auth->Port());
    FeedbackRecorder feedback;
    ASSERT_EQ(market_->QueryInstruments(&feedback), 1);
    ASSERT_TRUE(WaitFor([&] { return !feedback.got.empty(); })) << auth->Stderr();
    EXPECT_EQ(feedback.got[0].result, 1);
    EXPECT_EQ(feedback.got[0].text, "1005 查询失败");
    EXPECT_EQ(market_->GetInstruments().size(), 3u);
    EXPECT_EQ(market_->GetExchangeUnit("rb2410"), 10);

    qvsim::LinkMessages messages;
    ASSERT_EQ(base_->ConnectTradeServer("127.0.0.1", gateway->Port()), 1);
    ASSERT_TRUE(messages.WaitFor(MSG_LINK_TRADE, LINK_CONNECTED));
    ASSERT_NO_FATAL_FAILURE(qvsim::AuthenticateGateway(*gateway));
    LoadingRecorder loading;
    ASSERT_EQ(market_->LoginMarketServer(&loading), 1);
    // The failed step is told; the loading then never completes.
    auto heard = [&](const std::string& text) {
        for (const qvEngine::SLoadingInfo& info : loading.got) {
            if (info.text == text) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return heard("获取品种列表..."); }));
    EXPECT_TRUE(heard("行情数据加载失败:7008 查询失败"));
    ASSERT_TRUE(WaitFor([] { return hostLib::CommandMgr::Instance()->PendingCount() == 0; }));
    EXPECT_FALSE(loading.Finished());
    EXPECT_EQ(market_->GetVarieties().size(), 3u);
    EXPECT_EQ(market_->GetPriceDotCount("CL2405"), 2);
}

}  // namespace
