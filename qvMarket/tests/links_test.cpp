// The market node's on-demand links: the market-server choice by speed test and its wait, the
// users that keep the market and download links open, the link-closed handlers, the real-time
// server choice, and the commands' registrations as link users.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "LinkNetwork.h"
#include "MarketResults.h"
#include "commands/MarketCommands.h"
#include "hostLib/CommandMgr.h"
#include "links/MarketDownLink.h"
#include "links/MarketPnPNetServer.h"
#include "links/RealMarketLogin.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/json/JsonText.h"

namespace market::test {
namespace {

using Clock = std::chrono::steady_clock;
using Addr = std::pair<std::string, int>;

class User : public IPnPNetUser {
public:
    void OnLinkClosed() override { ++closed; }
    int closed = 0;
};

class FeedbackRecorder : public qvEngine::IBasicFeedbackObserver {
public:
    void Update(qvEngine::SBasicFeedback& feedback) override { got.push_back(feedback); }
    std::vector<qvEngine::SBasicFeedback> got;
};

class LinksTest : public MarketFixture {
protected:
    MarketNetwork* MakeNetwork() override { return net_ = new LinkNetwork; }

    // Market servers 10.0.0.1 at these ports (numbered 100, 101 ... in port order).
    void MarketServers(std::initializer_list<std::pair<int, SServerScript>> servers) {
        net_->list.Market.clear();
        for (const auto& [port, script] : servers) {
            net_->list.Market.insert({"10.0.0.1", port});
            net_->scripts[port] = script;
        }
    }
    bool RunUntil(const std::function<bool()>& done, int ms = 3000) {
        return qvEngine::MainLoop().RunUntil(done, std::chrono::milliseconds(ms));
    }

    LinkNetwork* net_ = nullptr;
};

TEST_F(LinksTest, OneMarketServerIsConnectedAtOnceWithoutATest) {
    MarketServers({{7001, {}}});
    User user;
    EXPECT_EQ(node_->AddMarketUser(&user), 1);
    EXPECT_EQ(net_->market_connects, (std::vector<Addr>{{"10.0.0.1", 7001}}));
    EXPECT_EQ(net_->tests_made, 0);
    EXPECT_EQ(node_->MarketServer().Chosen(), 100);
    EXPECT_NE(net_->market_callbacks.OnData, nullptr);
    EXPECT_NE(net_->market_callbacks.OnClosed, nullptr);
}

// Which server the choice takes, and how long the calling thread waits for it. Only a server
// that answers a ping round is chosen; with none answering the user is refused.
TEST_F(LinksTest, TheFirstServerToAnswerIsChosenWithoutWaitingTheFullWait) {
    struct Case {
        const char* name;
        SServerScript a, b, c;  // ports 7001, 7002, 7003
        int chosenPort;         // 0: none chosen, the user refused
        int maxWaitMs;          // the choice wait is 600 ms
    };
    const Case cases[] = {
        // Margins of hundreds of milliseconds: a loaded machine may start a thread late.
        {"first answer wins", {300, true, 50, 0}, {5, true, 5, 0}, {150, true, 20, 0}, 7002, 400},
        {"a silent server that connects first loses",
         {5, true, 5},
         {30, true, 30, 10},
         {300, true, 60, 0},
         7002,
         400},
        {"the fastest refuses: the next",
         {300, true, 50, 0},
         {5, false},
         {20, true, 20, 0},
         7003,
         400},
        {"all silent: none, once every test ended",
         {5, true, 5},
         {5, true, 9},
         {5, true, 7},
         0,
         400},
        {"none connects: none", {5, false, 40}, {5, false, -1}, {5, false, 9}, 0, 400},
        {"nothing ends before the wait", {5000}, {5000}, {5000}, 0, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        node_->MarketServer().SetChoiceWaitMs(600);
        MarketServers({{7001, c.a}, {7002, c.b}, {7003, c.c}});
        User user;
        const auto start = Clock::now();
        EXPECT_EQ(node_->AddMarketUser(&user), c.chosenPort != 0 ? 1 : 0);
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_LT(waited, c.maxWaitMs);
        const std::vector<Addr> connects =
            c.chosenPort != 0 ? std::vector<Addr>{{"10.0.0.1", c.chosenPort}} : std::vector<Addr>{};
        EXPECT_EQ(net_->market_connects, connects);
        EXPECT_EQ(net_->threads.load(), 0);  // every test was stopped and its thread ended
    }
}

// The wait running out and a test answering at that moment: whichever wins, the server connected
// is the one recorded as chosen, and later connections go there too; when the wait won, nothing
// is connected and the next user chooses again.
TEST_F(LinksTest, WaitEndAndALateAnswerDecideOnce) {
    for (int round = 0; round < 30; ++round) {
        TearDown();
        SetUp();
        node_->MarketServer().SetChoiceWaitMs(5);
        MarketServers(
            {{7001, {5, true, 90, 0}}, {7002, {4, true, 80, 0}}, {7003, {5000, true, 1, 0}}});
        User user;
        const int added = node_->AddMarketUser(&user);
        const int chosen = node_->MarketServer().Chosen();
        if (chosen == -1) {
            ASSERT_EQ(added, 0);
            ASSERT_TRUE(net_->market_connects.empty());
            continue;
        }
        ASSERT_GE(chosen, 100);
        ASSERT_EQ(net_->market_connects.size(), 1u);
        EXPECT_EQ(net_->market_connects[0].second, 7001 + chosen - 100);
        net_->market_callbacks.OnClosed(10054);
        User again;
        node_->AddMarketUser(&again);
        EXPECT_EQ(net_->market_connects.back(), net_->market_connects[0]);
        EXPECT_EQ(net_->tests_made, 3);  // chosen once for the node's life
    }
}

TEST_F(LinksTest, TestThreadsHaveACapWhateverTheListHolds) {
    net_->list.Market.clear();
    for (int port = 7000; port < 7040; ++port) {
        net_->list.Market.insert({"10.0.0.1", port});
        net_->scripts[port] = {5, false};
    }
    User user;
    EXPECT_EQ(node_->AddMarketUser(&user), 0);  // none answers
    EXPECT_EQ(net_->tests_made, kSpeedTestThreadCap);
    EXPECT_TRUE(net_->market_connects.empty());
}

TEST_F(LinksTest, MarketUsersKeepTheLinkOpenUntilTheLastLeaves) {
    MarketServers({{7001, {}}});
    // No user without servers or for null.
    EXPECT_EQ(node_->AddMarketUser(nullptr), 0);
    auto first = std::make_unique<User>();
    User second;
    EXPECT_EQ(node_->AddMarketUser(first.get()), 1);
    // While connecting: registered, nothing connected again.
    EXPECT_EQ(node_->AddMarketUser(&second), 1);
    EXPECT_EQ(net_->market_connects.size(), 1u);
    EXPECT_TRUE(node_->MarketServer().HasUser(second));

    node_->RemoveMarketUser(&second);
    EXPECT_EQ(net_->market_closes, 0);
    first.reset();  // a user that dies unregistered keeps nothing open
    node_->RemoveMarketUser(&second);
    EXPECT_EQ(net_->market_closes, 1);

    // A close by the server forgets the users, untold; the next user reconnects.
    User third;
    node_->AddMarketUser(&third);
    net_->market_state = LINKSTATE_CLOSED;
    net_->market_callbacks.OnClosed(10053);
    EXPECT_FALSE(node_->MarketServer().HasUser(third));
    EXPECT_EQ(third.closed, 0);
    EXPECT_EQ(node_->AddMarketUser(&third), 1);
    EXPECT_EQ(net_->market_connects.size(), 3u);

    // A connect that fails leaves the user registered and the link closed.
    net_->market_state = LINKSTATE_CLOSED;
    net_->refuse_market = true;
    User fourth;
    EXPECT_EQ(node_->AddMarketUser(&fourth), 0);
    EXPECT_TRUE(node_->MarketServer().HasUser(fourth));

    net_->list.Market.clear();
    User fifth;
    EXPECT_EQ(node_->AddMarketUser(&fifth), 0);
    EXPECT_FALSE(node_->MarketServer().HasUser(fifth));
}

TEST_F(LinksTest, DownloadLinkTellsEveryLiveUserOnceWhenItCloses) {
    User orphan;
    EXPECT_EQ(node_->AddMarketDownUser(&orphan), 0);  // no download server
    net_->list.MarketDown = {{"10.0.0.9", 8001}, {"10.0.0.8", 8002}};
    User a, b;
    auto gone = std::make_unique<User>();
    EXPECT_EQ(node_->AddMarketDownUser(&a), 1);
    EXPECT_EQ(node_->AddMarketDownUser(gone.get()), 1);
    EXPECT_EQ(node_->AddMarketDownUser(&b), 1);
    EXPECT_EQ(node_->AddMarketDownUser(&a), 1);
    EXPECT_EQ(net_->down_connects, (std::vector<Addr>{{"10.0.0.8", 8002}}));  // the first entry
    EXPECT_EQ(net_->tests_made, 0);
    gone.reset();
    net_->down_state = LINKSTATE_CLOSED;
    net_->down_callbacks.OnClosed(10054);
    EXPECT_EQ(a.closed, 1);
    EXPECT_EQ(b.closed, 1);
    EXPECT_FALSE(node_->MarketDown().HasUser(a));
    EXPECT_FALSE(node_->MarketDown().HasUser(b));
    node_->AddMarketDownUser(&a);
    node_->RemoveMarketDownUser(&a);
    EXPECT_EQ(net_->down_closes, 1);
}

// The subscribed-instrument query is a market-link user from its sending until it can no longer
// be answered: not sent, answered, or timed out.
TEST_F(LinksTest, SubscribedListLeavesTheLinkUsersWhenItCannotBeAnswered) {
    MarketServers({{7001, {}}});
    FeedbackRecorder feedback;

    // The link takes nothing: the observer hears it at once and the link closes again.
    hostLib::SetLinkSender(hostLib::CMD_LINK_MARKET, [](const char*, int, int) { return 0; });
    EXPECT_EQ(node_->QuerySubscribedInstruments(&feedback), CMD_RET_DISCONNECTED);
    ASSERT_EQ(feedback.got.size(), 1u);
    EXPECT_EQ(feedback.got[0].code, CMD_SUBSCRIBED_INSTRUMENTS);
    EXPECT_EQ(feedback.got[0].result, 1);
    EXPECT_EQ(feedback.got[0].text, kMarketLinkDown);
    EXPECT_EQ(net_->market_closes, 1);

    // Sent and answered: the link closes once the answer is handled.
    hostLib::SetLinkSender(hostLib::CMD_LINK_MARKET, [this](const char* data, int length, int) {
        sent_[hostLib::CMD_LINK_MARKET].emplace_back(data, static_cast<size_t>(length));
        return 1;
    });
    net_->market_state = LINKSTATE_CLOSED;
    EXPECT_EQ(node_->QuerySubscribedInstruments(&feedback), CMD_RET_SENT);
    EXPECT_EQ(net_->market_closes, 1);
    const std::vector<Json::Value> sent = Sent(hostLib::CMD_LINK_MARKET);
    ASSERT_EQ(sent.size(), 1u);
    const std::string wire =
        "[" + qvEngine::JsonText::Write(sent[0][0]) + R"(,[10000,[{"code":"rb2410","id":1}]]])";
    hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_MARKET, wire.data(),
                                              static_cast<int>(wire.size()));
    ASSERT_EQ(feedback.got.size(), 2u);
    EXPECT_EQ(feedback.got[1].result, 0);
    EXPECT_EQ(node_->GetSubscribedInstruments().size(), 1u);
    EXPECT_EQ(net_->market_closes, 2);

    // Unanswered: it leaves when its time is up.
    net_->market_state = LINKSTATE_CLOSED;
    hostLib::CommandMgr::Instance()->SetTimeout(50);
    EXPECT_EQ(node_->QuerySubscribedInstruments(&feedback), CMD_RET_SENT);
    EXPECT_TRUE(RunUntil([&] { return feedback.got.size() == 3u; }));
    EXPECT_EQ(feedback.got[2].result, 1);
    EXPECT_EQ(feedback.got[2].text, hostLib::kCommandTimeoutText);
    EXPECT_EQ(net_->market_closes, 3);
    hostLib::SetLinkSender(hostLib::CMD_LINK_MARKET, nullptr);
}

// The real-time server: a random one among those answering within the window after the first
// answer; the smallest latency when none answers before the fallback.
TEST_F(LinksTest, RealTimeServerChoice) {
    market::CRealMarketLogin& login = node_->RealMarketLogin();

    MarketServers({{7001, {}}});
    node_->ReConnectRealMarket(0);
    EXPECT_EQ(net_->realtime_connects, (std::vector<Addr>{{"10.0.0.1", 7001}}));
    EXPECT_EQ(net_->tests_made, 0);
    // The last server again when asked for it.
    node_->ReConnectRealMarket(1);
    EXPECT_EQ(net_->realtime_connects.size(), 2u);
    EXPECT_EQ(net_->tests_made, 0);

    // 7002 answers first, 7003 150 ms later: only 7002 is a candidate.
    login.SetTimings(3000, 60);
    MarketServers({{7001, {0, true, 30}}, {7002, {0, true, 5, 0}}, {7003, {0, true, 9, 150}}});
    net_->realtime_connects.clear();
    node_->ReConnectRealMarket(0);
    EXPECT_TRUE(RunUntil([&] { return login.Chosen(); }));
    EXPECT_EQ(net_->realtime_connects, (std::vector<Addr>{{"10.0.0.1", 7002}}));

    // Nobody answers: after the fallback the smallest latency (7003).
    login.SetTimings(100, 60);
    MarketServers({{7001, {0, true, 30}}, {7002, {0, false}}, {7003, {0, true, 9}}});
    net_->realtime_connects.clear();
    node_->ReConnectRealMarket(0);
    EXPECT_TRUE(RunUntil([&] { return login.Chosen(); }));
    EXPECT_EQ(net_->realtime_connects, (std::vector<Addr>{{"10.0.0.1", 7003}}));

    // Two answering together: each is drawn sometimes, and nothing else is.
    login.SetTimings(3000, 60);
    MarketServers({{7001, {0, true, 30, 0}}, {7002, {0, true, 5, 0}}, {7003, {0, false}}});
    std::map<int, int> drawn;
    for (int round = 0; round < 20; ++round) {
        net_->realtime_connects.clear();
        node_->ReConnectRealMarket(0);
        ASSERT_TRUE(RunUntil([&] { return login.Chosen(); }));
        ASSERT_EQ(net_->realtime_connects.size(), 1u);
        ++drawn[net_->realtime_connects[0].second];
    }
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn.count(7003), 0u);
    // Nothing fires after the choice: no second connection.
    net_->realtime_connects.clear();
    qvEngine::MainLoop().RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(net_->realtime_connects.empty());
}

TEST_F(LinksTest, SubscriptionsSendOnlyNonEmptyCodes) {
    node_->SubscribeMarket({""});
    EXPECT_TRUE(network_->realtime.empty());
    node_->SubscribeMarket({"", "rb2410"});
    node_->UnSubscribeAllMarket();
    node_->DisconnectRealMarket();
    ASSERT_EQ(network_->realtime.size(), 3u);
    EXPECT_EQ(network_->realtime[0].Code, RM_SUB);
    EXPECT_EQ(network_->realtime[0].Items, (std::set<std::string>{"rb2410"}));
    EXPECT_EQ(network_->realtime[1].Code, RM_UNSUB);
    EXPECT_TRUE(network_->realtime[1].Items.empty());
    EXPECT_EQ(network_->realtime[2].Code, RM_CLOSE);
}

}  // namespace
}  // namespace market::test
