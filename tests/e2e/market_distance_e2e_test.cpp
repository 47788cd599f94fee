// The market node's server choices over real network distances. On loopback a connect completes
// in the kernel at once, whatever a simulated server's answers cost; here the test process runs in
// a network namespace of its own, where the delay line of tests/sim holds every packet to or from
// a market server for that server's distance (5, 80 or 200 ms each way). The time, network and
// client-base plug-ins are loaded through the registry; the market node is made here.
//
// The market server and the real-time server are both the first to answer a ping of their speed
// tests: the nearest server every time, or the next when the nearest refuses (nothing listens on
// its port, and the refusal itself travels the distance).
//
// The trading library's server tests for the user interface run against the same servers: each
// server is reported once, with a latency of at least its round trip.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "LoopWait.h"
#include "MarketNode.h"
#include "PluginSuite.h"
#include "PrivateNetwork.h"
#include "TradeKit/NetStatus.h"
#include "host/LibraryObjects.h"
#include "hostLib/CommandMgr.h"
#include "links/RealMarketLogin.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

constexpr unsigned kAnswerTimeoutMs = 1500;
// The delay line's peer address: what the client connects to.
constexpr char kPeer[] = "10.9.0.2";
// Gaps wide enough that a loaded machine's delays (the delay line and the servers are python
// processes that may wait tens of milliseconds for a core) never reorder the servers.
constexpr int kDistancesMs[] = {5, 80, 200};
// Each choice is made this often; with gaps of 150 ms and more a round trip it must never miss.
constexpr size_t kRounds = 3;

class FeedbackRecorder : public qvEngine::IBasicFeedbackObserver {
public:
    void Update(qvEngine::SBasicFeedback& feedback) override { got.push_back(feedback); }
    std::vector<qvEngine::SBasicFeedback> got;
};

class MarketDistanceE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before the plug-ins start any thread; once per process (a repeated run stays inside).
        static std::string entered = [] {
            std::string error;
            return qvsim::EnterPrivateNetwork(&error) ? std::string() : error;
        }();
        ASSERT_EQ(entered, "") << "this suite needs a private network namespace";
        suite_ = new qvsim::CPluginSuite({"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so"});
        std::string error;
        ASSERT_TRUE(suite_->Start(qvsim::kDummyRc4Key, qvsim::kDummyToken, &error)) << error;
        network_ = qvGetNode<qvNetwork>(NODE_NETWORK);
        ASSERT_TRUE(network_ && hostLib::CommandMgr::Instance());
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
    }
    static void TearDownTestSuite() {
        tradeKit::DestroyLibraryObjects();
        DropNode();
        delete suite_;
        suite_ = nullptr;
    }
    void TearDown() override {
        network_->CloseRealMarket();
        network_->CloseMarketServer();
        delay_line_.reset();  // its device goes with it, so the next test's can take the address
    }

    // A market node that has chosen nothing yet (the market server is chosen once per node).
    void NewNode() {
        DropNode();
        node_ = new qvMarketImpl;
        qvCore::Instance()->AddNode(NODE_MARKET, node_);
        node_->Init();
    }
    static void DropNode() {
        if (node_ != nullptr) {
            qvCore::Instance()->RemoveNode(NODE_MARKET);
            delete node_;
            node_ = nullptr;
        }
    }

    // Market servers at the three distances, the nearest a refusing port when asked, behind a
    // delay line; the network node lists them. Their ports, nearest first.
    std::vector<int> PlaceServers(bool nearestRefuses) {
        std::vector<int> ports;
        Strings delays;
        for (int distance : kDistancesMs) {
            if (nearestRefuses && ports.empty()) {
                ports.push_back(qvsim::RefusingPort());
            } else {
                std::unique_ptr<CSimProcess> server =
                    qvsim::StartSim("market_server.py", {"--host", "0.0.0.0"});
                ports.push_back(server ? server->Port() : 0);
                servers_[ports.back()] = std::move(server);
            }
            delays.insert(delays.end(), {"--delay", std::to_string(ports.back()) + ":" +
                                                        std::to_string(distance)});
        }
        delay_line_ = qvsim::StartSim("delay_line.py", delays);
        std::set<SServerAddr>& market = network_->GetServerList()->Market;
        market.clear();
        for (int port : ports) {
            market.insert({kPeer, port});
        }
        return ports;
    }
    // Each round a new node chooses its market server for the subscribed-instrument query and its
    // real-time server; both must be the expected port, and only that server saw the queries, over
    // the delay line.
    void ExpectChoices(int expected) {
        for (size_t round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            NewNode();
            FeedbackRecorder feedback;
            ASSERT_EQ(node_->QuerySubscribedInstruments(&feedback), CMD_RET_SENT);
            ASSERT_TRUE(RunLoopUntil([&] { return !feedback.got.empty(); }));
            EXPECT_EQ(feedback.got[0].result, 0) << feedback.got[0].text;
            std::string host;
            int port = 0;
            network_->GetMarketServer(&host, &port);
            EXPECT_EQ(host, kPeer);
            EXPECT_EQ(port, expected) << "market server";

            node_->ReConnectRealMarket(0);
            ASSERT_TRUE(RunLoopUntil([&] { return node_->RealMarketLogin().Chosen(); }));
            network_->GetRealMarketServer(&host, &port);
            EXPECT_EQ(port, expected) << "real-time server";
            network_->CloseRealMarket();
        }
        for (const auto& [port, server] : servers_) {
            ASSERT_TRUE(server);
            size_t queries = 0;
            for (const Json::Value& request : server->Records("request")) {
                queries += request["code"].asInt() == 511 ? 1 : 0;
            }
            EXPECT_EQ(queries, port == expected ? kRounds : 0u) << "server " << port;
            for (const Json::Value& connect : server->Records("connect")) {
                EXPECT_EQ(connect["peer"].asString().rfind(std::string(kPeer) + ":", 0), 0u);
            }
        }
    }

    std::map<int, std::unique_ptr<CSimProcess>> servers_;  // by port
    std::unique_ptr<CSimProcess> delay_line_;
    static qvsim::CPluginSuite* suite_;
    static qvNetwork* network_;
    static qvMarketImpl* node_;
};

qvsim::CPluginSuite* MarketDistanceE2E::suite_ = nullptr;
qvNetwork* MarketDistanceE2E::network_ = nullptr;
qvMarketImpl* MarketDistanceE2E::node_ = nullptr;

TEST_F(MarketDistanceE2E, TheNearestServerIsChosen) {
    const std::vector<int> ports = PlaceServers(false);
    ASSERT_TRUE(delay_line_);
    ExpectChoices(ports[0]);
}

TEST_F(MarketDistanceE2E, WhenTheNearestRefusesTheNextIsChosen) {
    const std::vector<int> ports = PlaceServers(true);
    ASSERT_TRUE(delay_line_);
    ExpectChoices(ports[1]);
}

class TestListener : public tradeKit::IServerConnectTestListener {
public:
    void OnServerList(std::vector<tradeKit::SServerAddr>&) override {}
    void OnTestResult(const tradeKit::SServerAddr& server, int latency) override {
        EXPECT_FALSE(finished) << "a result after the finish";
        results.emplace_back(server.Port, latency);
    }
    void OnTestFinished() override {
        EXPECT_FALSE(finished) << "finished twice";
        finished = true;
    }
    std::vector<std::pair<int, int>> results;  // port, latency
    bool finished = false;
};

TEST_F(MarketDistanceE2E, ServerTestsReportEachServerOnceWithItsDistance) {
    const std::vector<int> ports = PlaceServers(true);
    ASSERT_TRUE(delay_line_);
    // Each server listed twice.
    std::vector<tradeKit::SServerAddr> servers;
    for (int round = 0; round < 2; ++round) {
        for (int port : ports) {
            tradeKit::SServerAddr server;
            server.Host = kPeer;
            server.Port = port;
            servers.push_back(server);
        }
    }
    TestListener listener;
    tradeKit::StartServerTest(servers, &listener);
    ASSERT_TRUE(RunLoopUntil([&] { return listener.finished; }, std::chrono::seconds(20)));
    std::map<int, std::vector<int>> latencies;  // by port
    for (const auto& [port, latency] : listener.results) {
        latencies[port].push_back(latency);
    }
    ASSERT_EQ(latencies.size(), 3u);
    EXPECT_EQ(latencies[ports[0]], std::vector<int>{-1}) << "the refusing server never answered";
    for (size_t i = 1; i < ports.size(); ++i) {
        ASSERT_EQ(latencies[ports[i]].size(), 1u) << "server " << ports[i];
        // On the library's millisecond tick: one tick short of the true round trip at most.
        EXPECT_GE(latencies[ports[i]][0], 2 * kDistancesMs[i] - 1) << "server " << ports[i];
    }
    // Each answering server saw one test connection.
    for (size_t i = 1; i < ports.size(); ++i) {
        EXPECT_EQ(servers_[ports[i]]->Records("connect").size(), 1u) << "server " << ports[i];
    }

    // A run stopped at once reports nothing, however long one waits.
    TestListener stopped;
    tradeKit::StartServerTest(servers, &stopped);
    tradeKit::StopServerTest(nullptr);
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(stopped.results.empty());
    EXPECT_FALSE(stopped.finished);
}

}  // namespace
