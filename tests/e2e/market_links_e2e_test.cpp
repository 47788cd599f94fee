// The market node's links against simulated market servers on loopback: the time, network and
// client-base plug-ins loaded through the registry, the market node made here so that its waits
// can be shortened. Three market servers answer at set latencies (5, 40 and 100 ms; far apart
// where the choice among them is checked), a fourth port refuses connections. The real-time server
// chosen is the fastest to answer, or the next when the fastest refuses; subscriptions reach it and
// are sent again after it drops the link; the market link carries the subscribed-instrument query
// and its server's push; a log-in whose market servers all refuse fails with a clear text within
// the choice wait.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "MarketNode.h"
#include "MarketResults.h"
#include "RefusingPort.h"
#include "SimProcess.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/DeploySettings.h"
#include "hostLib/LocalDB.h"
#include "links/MarketPnPNetServer.h"
#include "links/RealMarketLogin.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

constexpr char kRc4Key[] = "0123456789abcdefghijklmnopqrstuvwxyz01";
constexpr char kToken[] = "E2eDummyClientToken000000000000000000000";
constexpr unsigned kAnswerTimeoutMs = 1500;
const std::vector<int> kLatencies = {5, 40, 100};

class LoadingRecorder : public qvEngine::ILoadingObserver {
public:
    void Update(qvEngine::SLoadingInfo& info) override { got.push_back(info); }
    std::vector<qvEngine::SLoadingInfo> got;
};

class FeedbackRecorder : public qvEngine::IBasicFeedbackObserver {
public:
    void Update(qvEngine::SBasicFeedback& feedback) override { got.push_back(feedback); }
    std::vector<qvEngine::SBasicFeedback> got;
};

// Counts the real-time link's restart requests.
class RestartWatch : public qvEngine::MsgObserver {
public:
    RestartWatch() { qvEngine::MessageMgr::Instance()->Reg(this, MSG_LINK_MARKET); }
    ~RestartWatch() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned, uintptr_t wParam, intptr_t) override {
        restarts += wParam == LINK_RESTART ? 1 : 0;
        return 1;
    }
    int restarts = 0;
};

class MarketLinksE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = std::filesystem::temp_directory_path() / "market-links-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(scratch_.data()), nullptr);
        Json::Value settings(Json::objectValue);
        settings["rc4_key"] = kRc4Key;
        settings["client_token"] = kToken;
        ASSERT_TRUE(hostLib::WriteFileAtomically(hostLib::DeploySettingsPath(),
                                                 qvEngine::JsonText::Write(settings), 0600));
        ASSERT_TRUE(hostLib::WriteFileAtomically(scratch_ + "/token", kToken, 0600));
        hostLib::CLocalDB::SetStorePath(scratch_ + "/local.db");
        core_ = new qvCore;
        for (const char* module : kModules) {
            ASSERT_EQ(core_->LoadqvModule(module), 1) << module;
        }
        node_ = new qvMarketImpl;
        core_->AddNode(NODE_MARKET, node_);
        core_->InitNodes();
        network_ = qvGetNode<qvNetwork>(NODE_NETWORK);
        base_ = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
        ASSERT_TRUE(network_ && base_ && hostLib::CommandMgr::Instance());
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
    }
    static void TearDownTestSuite() {
        if (core_ != nullptr) {
            core_->ReleaseNodes();
            core_->RemoveNode(NODE_MARKET);
            delete node_;
            for (auto module = std::rbegin(kModules); module != std::rend(kModules); ++module) {
                core_->UnLoadqvModule(*module);
            }
        }
        delete core_;
        core_ = nullptr;
        hostLib::CLocalDB::Close();
        hostLib::CLocalDB::SetStorePath("");
        std::filesystem::remove_all(scratch_);
    }

    static std::unique_ptr<CSimProcess> Start(const std::string& script, const Strings& args) {
        std::string error;
        std::unique_ptr<CSimProcess> sim = CSimProcess::Start(script, args, &error);
        EXPECT_TRUE(sim) << error;
        return sim;
    }
    // Market servers at the set latencies, each with extra arguments.
    std::vector<std::unique_ptr<CSimProcess>> StartServers(
        const Strings& extra = {},
        const std::vector<int>& latencies = kLatencies) {
        std::vector<std::unique_ptr<CSimProcess>> servers;
        for (int latency : latencies) {
            Strings args = {"--latency", std::to_string(latency)};
            args.insert(args.end(), extra.begin(), extra.end());
            servers.push_back(Start("market_server.py", args));
        }
        return servers;
    }
    // The network node's market list, as a market log-in answer leaves it.
    void UseMarketServers(const std::vector<int>& ports) {
        std::set<SServerAddr>& market = network_->GetServerList()->Market;
        market.clear();
        for (int port : ports) {
            market.insert({"127.0.0.1", port});
        }
    }
    // The market log-in goes to marketAuth, with a node that has chosen no market server yet.
    static void UseMarketAuthWithAFreshNode(const CSimProcess& marketAuth) {
        auto& entry = base_->GetClientLoginInfo()->Servers["Market"];
        entry.CtcHost = entry.CncHost = "127.0.0.1";
        entry.CtcPort = entry.CncPort = marketAuth.Port();
        core_->RemoveNode(NODE_MARKET);
        delete node_;
        node_ = new qvMarketImpl;
        core_->AddNode(NODE_MARKET, node_);
    }
    static int RealTimePort() {
        std::string host;
        int port = 0;
        network_->GetRealMarketServer(&host, &port);
        return port;
    }
    static std::vector<Json::Value> Requests(const CSimProcess& sim, int code) {
        std::vector<Json::Value> found;
        for (const Json::Value& r : sim.Records("request")) {
            if (r["code"].asInt() == code) {
                found.push_back(r);
            }
        }
        return found;
    }

    static constexpr const char* kModules[] = {"libqvTime.so", "libqvNetwork.so",
                                               "libqvClientBase.so"};
    static std::string scratch_;
    static qvCore* core_;
    static qvMarketImpl* node_;
    static qvNetwork* network_;
    static qvClientBase* base_;
};

std::string MarketLinksE2E::scratch_;
qvCore* MarketLinksE2E::core_ = nullptr;
qvMarketImpl* MarketLinksE2E::node_ = nullptr;
qvNetwork* MarketLinksE2E::network_ = nullptr;
qvClientBase* MarketLinksE2E::base_ = nullptr;

// The servers answering within 10 ms of the first answer are drawn among. The answers are timed
// as the client reads them, so a client kept off the cores for a while sees answers that came
// apart arrive together: on two cores shared with a parallel build, 100 ms was seen eaten. So the
// servers answer far apart (5, 250 and 1000 ms) and the choice is made several times: the fastest
// wins most of them and the slowest, about a second behind, none. Only the choice waits for
// the first answers; the slow server delays nothing.
TEST_F(MarketLinksE2E, FastestRealTimeServerIsChosen) {
    auto servers = StartServers({}, {5, 250, 1000});
    UseMarketServers({servers[2]->Port(), servers[0]->Port(), servers[1]->Port()});
    std::map<int, int> chosen;
    for (int round = 0; round < 5; ++round) {
        node_->ReConnectRealMarket(0);
        ASSERT_TRUE(RunLoopUntil([&] { return node_->RealMarketLogin().Chosen(); }));
        ++chosen[RealTimePort()];
    }
    network_->CloseRealMarket();
    EXPECT_GE(chosen[servers[0]->Port()], 3);
    EXPECT_EQ(chosen[servers[2]->Port()], 0);
}

TEST_F(MarketLinksE2E, SubscriptionsReachTheRealTimeServerAndSurviveItsReconnect) {
    // The server drops a connection after two requests: the speed test's rounds, and the
    // real-time link's log-in and first subscription.
    auto servers = StartServers({"--close-after", "2"});
    UseMarketServers({servers[0]->Port()});
    RestartWatch watch;
    network_->SetRealMarketMode(1);
    node_->ReConnectRealMarket(0);
    ASSERT_TRUE(node_->RealMarketLogin().Chosen());
    EXPECT_EQ(RealTimePort(), servers[0]->Port());

    CSimProcess& fastest = *servers[0];
    ASSERT_TRUE(RunLoopUntil([&] { return !Requests(fastest, 9).empty(); })) << fastest.Stderr();
    node_->SubscribeMarket({"rb2410", "ag2406", ""});
    ASSERT_TRUE(RunLoopUntil([&] { return !Requests(fastest, 110).empty(); }));
    Json::Value expected(Json::arrayValue);
    expected.append("ag2406");
    expected.append("rb2410");
    EXPECT_EQ(Requests(fastest, 110)[0]["codes"], expected);
    for (const Json::Value& r : fastest.Records("request")) {
        EXPECT_EQ(r["errors"].size(), 0u) << r.toStyledString();
    }

    // The server drops the link; the link asks for a restart, and the node connects the last
    // server again; the kept subscriptions go out once more.
    ASSERT_TRUE(RunLoopUntil([&] { return watch.restarts > 0; }));
    node_->ReConnectRealMarket(1);
    ASSERT_TRUE(RunLoopUntil([&] { return Requests(fastest, 9).size() == 2u; }));
    RealMarketCodes codes;
    node_->GetRealMarketSubscriptions(codes);
    EXPECT_EQ(codes, (RealMarketCodes{"ag2406", "rb2410"}));
    node_->SubscribeMarket(codes);
    ASSERT_TRUE(RunLoopUntil([&] { return Requests(fastest, 110).size() == 2u; }));
    EXPECT_EQ(Requests(fastest, 110)[1]["codes"], Requests(fastest, 110)[0]["codes"]);
    EXPECT_NE(Requests(fastest, 110)[1]["conn"], Requests(fastest, 110)[0]["conn"]);
    node_->DisconnectRealMarket();
    network_->CloseRealMarket();
}

TEST_F(MarketLinksE2E, WhenTheFastestRefusesTheNextIsChosen) {
    // On loopback the servers' distances are only their answer delays, which a busy machine can
    // blur; the strict choice at real distances is shown by the delay-line suite.
    auto servers = StartServers();
    const int refusing = qvsim::RefusingPort();
    UseMarketServers({refusing, servers[1]->Port(), servers[2]->Port()});
    std::map<int, int> chosen;
    for (int round = 0; round < 5; ++round) {
        node_->ReConnectRealMarket(0);
        ASSERT_TRUE(RunLoopUntil([&] { return node_->RealMarketLogin().Chosen(); }));
        ++chosen[RealTimePort()];
    }
    network_->CloseRealMarket();
    EXPECT_EQ(chosen[refusing], 0);
    EXPECT_GE(chosen[servers[1]->Port()], 3);
}

// The market link: chosen once by speed test among the servers that connect, opened for the
// subscribed-instrument query and closed once its answer is handled; the server's trading-day
// push on that link reaches the node.
TEST_F(MarketLinksE2E, SubscribedInstrumentsOverTheChosenMarketServer) {
    auto servers = StartServers({"--push-trade-date", "rb2410,ag2406@1709683200"});
    const int refusing = qvsim::RefusingPort();
    UseMarketServers({refusing, servers[1]->Port(), servers[2]->Port()});
    node_->MarketServer().SetChoiceWaitMs(3000);
    FeedbackRecorder feedback;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(node_->QuerySubscribedInstruments(&feedback), CMD_RET_SENT);
    // Sent at once, not after the choice wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
    ASSERT_TRUE(RunLoopUntil([&] { return !feedback.got.empty(); }));
    EXPECT_EQ(feedback.got[0].code, market::CMD_SUBSCRIBED_INSTRUMENTS);
    EXPECT_EQ(feedback.got[0].result, 0) << feedback.got[0].text;
    EXPECT_EQ(node_->GetSubscribedInstruments().size(), 2u);

    std::string host;
    int port = 0;
    network_->GetMarketServer(&host, &port);
    EXPECT_NE(port, refusing);
    CSimProcess& chosen = port == servers[1]->Port() ? *servers[1] : *servers[2];
    ASSERT_EQ(Requests(chosen, 511).size(), 1u);
    EXPECT_EQ(Requests(chosen, 511)[0]["errors"].size(), 0u);
    ASSERT_TRUE(RunLoopUntil([&] { return node_->GetTradingDay("ag2406") == 20240306u; }));
    EXPECT_EQ(node_->GetTradingDay("rb2410"), 20240306u);
    SLinkStatus status;
    EXPECT_EQ(network_->GetMarketStatus(&status)->State, LINKSTATE_CLOSED);
}

TEST_F(MarketLinksE2E, LogInWhoseMarketServersAllRefuseFailsWithinTheWait) {
    auto marketAuth = Start(
        "market_auth.py", {"--token-file", scratch_ + "/token", "--market-server",
                           "127.0.0.1:" + std::to_string(qvsim::RefusingPort()), "--market-server",
                           "127.0.0.1:" + std::to_string(qvsim::RefusingPort())});
    ASSERT_TRUE(marketAuth);
    UseMarketAuthWithAFreshNode(*marketAuth);

    LoadingRecorder loading;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(node_->LoginMarketServer(&loading), CMD_RET_SENT);
    auto failed = [&] {
        for (const qvEngine::SLoadingInfo& info : loading.got) {
            if (info.text.rfind(market::kSubscribedListFailed, 0) == 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(RunLoopUntil(
        failed, std::chrono::milliseconds(market::MarketPnPNetServer::kDefaultChoiceWaitMs)))
        << marketAuth->Stderr();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(market::MarketPnPNetServer::kDefaultChoiceWaitMs));
    EXPECT_EQ(node_->GetSubscribedInstruments().size(), 0u);
}

// Market servers that accept the connection and never answer: none is chosen (a connection alone
// is no answer), the log-in hears that the subscribed list failed within the choice wait instead of
// at a command time-out, and never hears "加载完成".
TEST_F(MarketLinksE2E, LogInWhoseMarketServersAreSilentFailsWithinTheWait) {
    std::vector<std::unique_ptr<CSimProcess>> silent;
    Strings args = {"--token-file", scratch_ + "/token"};
    for (int k = 0; k < 3; ++k) {
        silent.push_back(Start("market_server.py", {"--silent-after", "0"}));
        ASSERT_TRUE(silent.back());
        args.push_back("--market-server");
        args.push_back("127.0.0.1:" + std::to_string(silent.back()->Port()));
    }
    auto marketAuth = Start("market_auth.py", args);
    ASSERT_TRUE(marketAuth);
    UseMarketAuthWithAFreshNode(*marketAuth);
    constexpr unsigned kWaitMs = 3000;
    node_->MarketServer().SetChoiceWaitMs(kWaitMs);

    LoadingRecorder loading;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(node_->LoginMarketServer(&loading), CMD_RET_SENT);
    const std::string linkDown =
        std::string(market::kSubscribedListFailed) + market::kMarketLinkDown;
    auto failed = [&] {
        for (const qvEngine::SLoadingInfo& info : loading.got) {
            if (info.text == linkDown) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(RunLoopUntil(failed, std::chrono::milliseconds(kWaitMs + kAnswerTimeoutMs)))
        << marketAuth->Stderr();
    // Well before a command's time-out: the choice wait and a log-in round trip.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kWaitMs + kAnswerTimeoutMs));
    EXPECT_EQ(node_->MarketServer().Chosen(), -1);
    // Whatever else of the loading ends, it never completes.
    RunLoopUntil([] { return hostLib::CommandMgr::Instance()->PendingCount() == 0; });
    for (const qvEngine::SLoadingInfo& info : loading.got) {
        EXPECT_EQ(info.finished, 0) << info.text;
    }
    SLinkStatus status;
    EXPECT_EQ(network_->GetMarketStatus(&status)->State, LINKSTATE_CLOSED);
}

}  // namespace
