// The network manager on a simulated clock with scripted nodes: what a lost trade link, the trade
// re-authentication and the real-time reconnection do and when, the status codes and texts, the
// listeners, the server tests and the market-server list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedNodes.h"
#include "TradeKit/MarketData.h"
#include "TradeKit/NetStatus.h"
#include "TradeKit/OrderEntry.h"
#include "host/LibraryObjects.h"
#include "network/LatencyBaseline.h"
#include "network/NetworkMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/session/AuthenInfo.h"

namespace {

using namespace tradeKit;
using scripted::Journal;
using Addr = tradeKit::SServerAddr;

constexpr int64_t kLong = 3600 * 1000;  // far beyond any wait

class StatusRecorder : public INetStatusListener {
public:
    explicit StatusRecorder(Journal& journal) : journal_(journal) {}
    void OnNetStatusChange(int a, int b) override {
        journal_.push_back("status " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnNetDisconnect(int code, const std::string& text) override {
        journal_.push_back("disconnect " + std::to_string(code) + " " + text);
    }

private:
    Journal& journal_;
};

class BalloonRecorder : public IBalloonListener {
public:
    explicit BalloonRecorder(Journal& journal) : journal_(journal) {}
    void OnBalloon(const std::string& title, const std::string& text) override {
        journal_.push_back("balloon " + title);
        texts.push_back(text);
    }
    std::vector<std::string> texts;

private:
    Journal& journal_;
};

class TestRecorder : public IServerConnectTestListener {
public:
    explicit TestRecorder(Journal& journal) : journal_(journal) {}
    void OnServerList(std::vector<Addr>& servers) override {
        std::string line = "list";
        for (const Addr& s : servers) {
            line += " " + s.Host + ":" + std::to_string(s.Port);
        }
        journal_.push_back(line);
    }
    void OnTestResult(const Addr& server, int latency) override {
        journal_.push_back("result " + server.Host + ":" + std::to_string(server.Port) + " " +
                           std::to_string(latency));
    }
    void OnTestFinished() override { journal_.push_back("finished"); }

private:
    Journal& journal_;
};

std::vector<std::string>* g_prompts = nullptr;
void KeepPrompt(const char* text) {
    if (g_prompts != nullptr) {
        g_prompts->push_back(text);
    }
}

// The world of scripted nodes with the library's network manager on its dispatcher; logged in,
// with the trade link connected.
class NetStatusTest : public ::testing::Test {
public:
    void SetUp() override {
        manager_ = &CreateNetworkMgrOn(w_.dispatcher);
        w_.base.login_state = LOGIN_DONE;
        w_.network.trade.State = LINKSTATE_CONNECTED;
        SMandatoryInfo& session = *w_.network.GetMandatoryInfo();
        session.UserName = "investor1";
        session.Password = "secret";
        session.LoginKind = 1;
        g_prompts = &prompts_;
        SetErrorPromptCallback(KeepPrompt);
    }
    void TearDown() override {
        SetErrorPromptCallback(nullptr);
        g_prompts = nullptr;
        DestroyLibraryObjects();
    }

    // Runs until a journal line starting with `prefix` appears; the time that took (ms), -1 when
    // none came within the hour.
    int64_t WaitFor(const std::string& prefix) {
        const int64_t start = w_.NowMs();
        const bool seen = w_.loop.RunUntil(
            [&] {
                return std::any_of(w_.journal.begin(), w_.journal.end(),
                                   [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
            },
            std::chrono::milliseconds(kLong));
        return seen ? w_.NowMs() - start : -1;
    }
    void Post(unsigned msg, uintptr_t wParam, intptr_t lParam = 0) {
        w_.dispatcher.Post(msg, wParam, lParam);
        w_.Run();
    }
    void ServerText(const char* text) {
        w_.dispatcher.Send(MSG_SERVER_TEXT, reinterpret_cast<uintptr_t>(text), 0);
    }
    void PassAuthen() {
        w_.network.GetServerList()->Trade = {{"10.0.0.1", 7001}};
        w_.network.GetServerList()->Market = {{"10.0.0.2", 7002}};
        w_.network.GetServerList()->MarketDown = {{"10.0.0.3", 7003}};
        SAuthenInfo info;
        info.Result = AUTHEN_PASSED;
        info.Text = "验证通过";
        ASSERT_NE(w_.base.authen_observer, nullptr);
        w_.base.authen_observer->Update(&info);
    }
    void RefuseAuthen(const char* text) {
        SAuthenInfo info;
        info.Result = AUTHEN_REFUSED;
        info.Text = text;
        w_.base.authen_observer->Update(&info);
    }
    void GatewayAnswer(int result, const char* reason = "") {
        qvEngine::SBasicFeedback feedback;
        feedback.code = 9;
        feedback.result = result;
        feedback.text = reason;
        auto* observer =
            dynamic_cast<qvEngine::IBasicFeedbackObserver*>(w_.trader.gateway_observer);
        ASSERT_NE(observer, nullptr);
        observer->Update(feedback);
        w_.Run();
    }

    scripted::World w_;
    NetworkMgr* manager_ = nullptr;
    std::vector<std::string> prompts_;
};

// Lost with 10053 while logged in: no disconnect notice; a balloon and a new authentication after
// 1000 ms, the gateway on the first trade server, then LINK_REAUTHED and an immediate real-time
// reconnection by speed test. The authentication link closes at some point of that (its last user
// left): wherever its close arrives, one attempt is all, and nothing more follows.
TEST_F(NetStatusTest, AbortedTradeLinkWhileLoggedInIsAuthenticatedAgain) {
    enum { kNoClose, kAfterAuthen, kAfterGateway };
    const std::pair<int, const char*> closes[] = {{kNoClose, "no close"},
                                                  {kAfterAuthen, "after the authentication"},
                                                  {kAfterGateway, "after the gateway"}};
    StatusRecorder status(w_.journal);
    BalloonRecorder balloon(w_.journal);
    Subscribe4NetStatus(&status);
    Subscribe4Balloon(&balloon);
    ServerText("服务器维护");
    w_.base.settings.HeartbeatFlag = 0;
    w_.base.settings.HeartbeatInterval = 20000;
    for (const auto& [close, name] : closes) {
        SCOPED_TRACE(name);
        Post(MSG_LINK_TRADE, LINK_CLOSED, 10053);
        EXPECT_EQ(w_.Take(), (Journal{"status -1 -1"}));
        EXPECT_EQ(WaitFor("balloon"), 1000);
        EXPECT_EQ(w_.Take(), (Journal{"balloon 交易连接消息通知",
                                      "authenticate investor1 secret investor force 0"}));
        EXPECT_EQ(balloon.texts.back(),
                  "正在尝试重新登录交易服务器\r\n(注：重新登录过程不包括同步数据操作，若用户数据有"
                  "异常，请在重新登录成功后按“F9”同步数据)");
        EXPECT_TRUE(manager_->TraderReConnect().Running());

        PassAuthen();
        EXPECT_EQ(w_.Take(), (Journal{"connect trade 10.0.0.1:7001", "authenticate gateway"}));
        if (close == kAfterAuthen) {
            Post(MSG_LINK_AUTH, LINK_CLOSED, 0);
        }
        GatewayAnswer(0);
        w_.Run();
        EXPECT_EQ(w_.Take(), (Journal{"heartbeat", "reconnect by speed test"}));
        EXPECT_FALSE(manager_->TraderReConnect().Running());
        EXPECT_EQ(manager_->TraderReConnect().DelayMs(), 1000u);
        EXPECT_EQ(manager_->HeartbeatMode(), 1);
        if (close == kAfterGateway) {
            Post(MSG_LINK_AUTH, LINK_CLOSED, 0);
        }
        // Only heartbeats go on.
        w_.Pass(60000);
        EXPECT_EQ(w_.Take(), (Journal{"heartbeat", "heartbeat", "heartbeat"}));
    }
}

// Any other loss is only reported, with the last server text; nothing reconnects.
TEST_F(NetStatusTest, OtherTradeLinkLossesAreOnlyReported) {
    struct Case {
        const char* name;
        int login_state;
        intptr_t error;
    };
    const Case cases[] = {
        {"reset by the peer while logged in", LOGIN_DONE, 10054},
        {"aborted during the log-in", LOGIN_BUSY, 10053},
        {"aborted while idle", LOGIN_IDLE, 10053},
        {"closed without error", LOGIN_DONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusRecorder status(w_.journal);
        BalloonRecorder balloon(w_.journal);
        Subscribe4NetStatus(&status);
        Subscribe4Balloon(&balloon);
        manager_->StartTradeHeartbeat();
        w_.Take();
        ServerText("账号在别处登录");
        w_.base.login_state = c.login_state;
        Post(MSG_LINK_TRADE, LINK_CLOSED, c.error);
        w_.Pass(kLong);
        EXPECT_EQ(w_.Take(), (Journal{"status -1 -1", "disconnect 0 账号在别处登录"}));
        EXPECT_EQ(manager_->HeartbeatTimer(), 0u);
        EXPECT_FALSE(manager_->TraderReConnect().Running());
    }
}

// Every way an attempt can fail arms the next one itself, with the grown delay; the delays reset
// after a success. A close of the authentication link while running restarts the wait.
TEST_F(NetStatusTest, FailedReauthenticationStepsArmTheNextAttempt) {
    struct Case {
        const char* name;
        std::function<void(NetStatusTest&)> before;  // before the attempt
        std::function<void(NetStatusTest&)> after;   // once the authentication went out
        Journal journal;                             // what the failure did
    };
    const auto nothing = [](NetStatusTest&) {};
    const Case cases[] = {
        {"authentication not sent",
         [](NetStatusTest& t) { t.w_.base.authenticate_result = 2; },
         nothing,
         {}},
        {"refused",
         nothing,
         [](NetStatusTest& t) { t.RefuseAuthen("拒绝登录:密码错误"); },
         {"text 拒绝登录:密码错误"}},
        {"passed without a trade server",
         nothing,
         [](NetStatusTest& t) {
             SAuthenInfo info;
             info.Result = AUTHEN_PASSED;
             t.w_.network.GetServerList()->Clear();
             t.w_.base.authen_observer->Update(&info);
         },
         {"text 验证通过,但交易服务器暂时不能提供服务"}},
        {"trade link does not start",
         [](NetStatusTest& t) { t.w_.base.connect_result = 0; },
         [](NetStatusTest& t) { t.PassAuthen(); },
         {"connect trade 10.0.0.1:7001"}},
        {"gateway not sent",
         [](NetStatusTest& t) { t.w_.trader.gateway_result = 2; },
         [](NetStatusTest& t) { t.PassAuthen(); },
         {"connect trade 10.0.0.1:7001", "authenticate gateway", "close trade"}},
        {"gateway refuses",
         nothing,
         [](NetStatusTest& t) {
             t.PassAuthen();
             t.GatewayAnswer(1, "会话无效");
         },
         {"connect trade 10.0.0.1:7001", "authenticate gateway", "close trade",
          "text 交易网关无法连接, 原因:\n会话无效"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(*this);
        Post(MSG_LINK_TRADE, LINK_RESTART);
        w_.Take();
        // Three failures in a row: waits of 1000, 13000 and 39000 ms.
        for (int64_t wait : {1000, 13000, 39000}) {
            EXPECT_EQ(WaitFor("authenticate investor1"), wait);
            w_.Take();
            c.after(*this);
            EXPECT_EQ(w_.Take(), c.journal);
            EXPECT_TRUE(manager_->TraderReConnect().Running());
            EXPECT_NE(manager_->TraderReConnect().Timer(), 0u) << "next attempt armed";
        }
        w_.base.authenticate_result = 1;
        w_.base.connect_result = 1;
        w_.trader.gateway_result = 1;
        // A close of the authentication link restarts the wait of the current delay.
        w_.Pass(100000);
        Post(MSG_LINK_AUTH, LINK_CLOSED, 10054);
        w_.Take();
        EXPECT_EQ(WaitFor("authenticate investor1"), 117000);
        PassAuthen();
        GatewayAnswer(0);
        EXPECT_FALSE(manager_->TraderReConnect().Running());
        EXPECT_EQ(manager_->TraderReConnect().DelayMs(), 1000u);
        EXPECT_EQ(manager_->TraderReConnect().Timer(), 0u);
        w_.Take();
    }
}

// The restart events of the real-time link: waits of 1000, 13000, 39000 ms ... up to ten minutes,
// alternating the last server and a speed-test choice; a connection resets the wait but not the
// alternation; LINK_REAUTHED resets both and reconnects at once.
TEST_F(NetStatusTest, RealTimeReconnectionsWaitLongerAndAlternate) {
    const std::vector<std::pair<int64_t, const char*>> expected = {
        {1000, "reconnect last"},   {13000, "reconnect by speed test"},
        {39000, "reconnect last"},  {117000, "reconnect by speed test"},
        {351000, "reconnect last"}, {600000, "reconnect by speed test"},
        {600000, "reconnect last"},
    };
    for (const auto& [wait, choice] : expected) {
        Post(MSG_LINK_MARKET, LINK_RESTART);
        EXPECT_EQ(w_.Take(), (Journal{"heartbeat"}));
        EXPECT_EQ(WaitFor("reconnect"), wait);
        EXPECT_EQ(w_.Take(), (Journal{choice}));
    }
    // A restart while the trade link is down sends a heartbeat and arms nothing.
    w_.network.trade.State = LINKSTATE_CLOSED;
    Post(MSG_LINK_MARKET, LINK_RESTART);
    EXPECT_EQ(manager_->MarketReConnect().Timer(), 0u);
    w_.Pass(kLong);
    EXPECT_EQ(w_.Take(), (Journal{"heartbeat"}));

    // The trade link is up again, the attempt count is 2: one restart waits the cap.
    w_.network.trade.State = LINKSTATE_CONNECTED;
    Post(MSG_LINK_MARKET, LINK_CONNECTED);
    EXPECT_EQ(manager_->RealMarketConnections(), 1);
    EXPECT_EQ(manager_->MarketReConnect().DelayMs(), 1000u);
    Post(MSG_LINK_MARKET, LINK_RESTART);
    EXPECT_EQ(WaitFor("reconnect"), 1000);
    EXPECT_EQ(w_.Take(), (Journal{"heartbeat", "reconnect by speed test"}));

    // A wait running when the trade link comes back authenticated ends; the reconnection is now.
    Post(MSG_LINK_MARKET, LINK_RESTART);
    Post(MSG_LINK_TRADE, LINK_REAUTHED);
    EXPECT_EQ(w_.Take(), (Journal{"heartbeat", "reconnect by speed test"}));
    EXPECT_EQ(manager_->MarketReConnect().Timer(), 0u);
    EXPECT_EQ(manager_->MarketReConnect().Attempts(), 0);
    Post(MSG_LINK_MARKET, LINK_RESTART);
    EXPECT_EQ(WaitFor("reconnect"), 1000);
    EXPECT_EQ(w_.Take(), (Journal{"heartbeat", "reconnect last"}));
}

// Link messages reach every listener entry; a listener subscribed twice hears twice and its
// destruction (or its unsubscription) removes both entries; a listener that destroys another inside
// its call stops it from hearing.
TEST_F(NetStatusTest, ListenersInOrderOfSubscription) {
    auto first = std::make_unique<StatusRecorder>(w_.journal);
    StatusRecorder second(w_.journal);
    Subscribe4NetStatus(first.get());
    Subscribe4NetStatus(&second);
    Subscribe4NetStatus(first.get());
    struct Case {
        unsigned msg;
        uintptr_t event;
        size_t calls;
    };
    const Case cases[] = {
        {MSG_LINK_MARKET, LINK_STATE, 3},     {MSG_LINK_MARKET, LINK_CLOSED, 3},
        {MSG_LINK_TRADE, LINK_STATE, 3},      {MSG_LINK_TRADE, LINK_CONNECTED, 3},
        {MSG_LINK_MARKET, LINK_CONNECTED, 0}, {MSG_LINK_AUTH, LINK_STATE, 0},
    };
    for (const Case& c : cases) {
        Post(c.msg, c.event);
        EXPECT_EQ(w_.Take().size(), c.calls) << c.msg << " " << c.event;
    }
    first.reset();
    Post(MSG_LINK_TRADE, LINK_STATE);
    EXPECT_EQ(w_.Take(), (Journal{"status -1 -1"}));
    // Leaving before destruction removes every entry too; a later subscription is heard again.
    Subscribe4NetStatus(&second);
    Unsubscribe4NetStatus(&second);
    Post(MSG_LINK_TRADE, LINK_STATE);
    EXPECT_TRUE(w_.Take().empty());
    Subscribe4NetStatus(&second);
    Post(MSG_LINK_TRADE, LINK_STATE);
    EXPECT_EQ(w_.Take(), (Journal{"status -1 -1"}));

    class Destroyer : public INetStatusListener {
    public:
        void OnNetStatusChange(int, int) override { victim.reset(); }
        std::unique_ptr<StatusRecorder> victim;
    } destroyer;
    destroyer.victim = std::make_unique<StatusRecorder>(w_.journal);
    Subscribe4NetStatus(&destroyer);
    Subscribe4NetStatus(destroyer.victim.get());
    Post(MSG_LINK_TRADE, LINK_STATE);
    EXPECT_EQ(w_.Take(), (Journal{"status -1 -1"}));  // `second`; the destroyed one not called

    // A destroyed balloon listener hears nothing afterwards either.
    auto gone = std::make_unique<BalloonRecorder>(w_.journal);
    BalloonRecorder kept(w_.journal);
    Subscribe4Balloon(gone.get());
    Subscribe4Balloon(&kept);
    gone.reset();
    manager_->TellBalloon("交易连接消息通知", "text");
    EXPECT_EQ(w_.Take(), (Journal{"balloon 交易连接消息通知"}));
}

TEST(LatencyBaseline, FiveSamplesOfOneBucketMoveTheBase) {
    struct Case {
        const char* name;
        std::vector<int64_t> samples;
        std::vector<int64_t> corrected;
        int64_t base;
    };
    const Case cases[] = {
        {"same bucket as the start",
         {21500, 22000, 23900, 21000, 23000},
         {1500, 2000, 3900, 1000, 3000},
         20000},
        {"five of a higher bucket, then one more",
         {25100, 25100, 25100, 25100, 25100, 25100},
         {5100, 5100, 5100, 5100, 100, 100},
         25000},
        {"a different bucket starts the count again",
         {25100, 25100, 25100, 25100, 31000, 25100, 25100, 25100, 25100, 25100},
         {5100, 5100, 5100, 5100, 11000, 5100, 5100, 5100, 5100, 100},
         25000},
        {"a low sample after a higher base reads 0",
         {30000, 30000, 30000, 30000, 30000, 1200},
         {10000, 10000, 10000, 10000, 0, 0},
         30000},
        {"unknown latency is no sample",
         {25100, 25100, -1, 25100, 25100, 25100},
         {5100, 5100, -1, 5100, 5100, 100},
         25000},
    };
    for (const Case& c : cases) {
        LatencyBaseline baseline;
        std::vector<int64_t> got;
        for (int64_t sample : c.samples) {
            got.push_back(baseline.Correct(sample));
        }
        EXPECT_EQ(got, c.corrected) << c.name;
        EXPECT_EQ(baseline.Base(), c.base) << c.name;
    }
}

// Codes and texts per kind and link state; the trade latency is graded as it is in heartbeat mode
// 1 and after the baseline in mode 0.
TEST_F(NetStatusTest, StatusCodesAndTexts) {
    struct Case {
        const char* name;
        int kind;
        int state;
        int latency;
        bool servers;
        int code;
        std::string text;
    };
    const Case cases[] = {
        {"trade grade 4", 0, LINKSTATE_CONNECTED, 49, true, 9, "交易网关(10.0.0.1:7001), 连接正常"},
        {"trade grade 3", 0, LINKSTATE_CONNECTED, 50, true, 8, "交易网关(10.0.0.1:7001), 连接正常"},
        {"trade grade 2", 0, LINKSTATE_CONNECTED, 199, true, 7,
         "交易网关(10.0.0.1:7001), 连接正常"},
        {"trade grade 1", 0, LINKSTATE_CONNECTED, 200, true, 6,
         "交易网关(10.0.0.1:7001), 连接正常"},
        {"trade unknown latency", 0, LINKSTATE_CONNECTED, -1, true, 6,
         "交易网关(10.0.0.1:7001), 连接正常"},
        {"trade connecting", 0, LINKSTATE_CONNECTING, 0, true, 3,
         "交易网关(10.0.0.1:7001), 正在连接"},
        {"trade closed", 0, LINKSTATE_CLOSED, 0, true, 5, "交易网关(10.0.0.1:7001), 无法连接"},
        {"real-time grade 3", 1, LINKSTATE_CONNECTED, 60, true, 8,
         "行情网关(10.0.0.2:7002), 连接正常"},
        {"real-time connecting", 1, LINKSTATE_CONNECTING, 0, true, 3,
         "行情网关(10.0.0.2:7002), 正在连接"},
        {"real-time without servers", 1, LINKSTATE_CONNECTED, 10, false, 9,
         "行情网关(不能提供服务), 无法连接"},
        {"download known", 2, LINKSTATE_CLOSED, 0, true, 9, "行情下载(10.0.0.3:7103)，服务器正常"},
        {"download unknown", 2, LINKSTATE_CONNECTED, 0, false, 5, "行情下载， 不能提供服务"},
        {"other kind", 3, LINKSTATE_CONNECTED, 10, true, 5, ""},
        {"negative kind", -1, LINKSTATE_CONNECTED, 10, true, 5, ""},
    };
    manager_->StartTradeHeartbeat();  // mode 1: graded as measured
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w_.network.trade = {c.state, 0, c.latency, 0};
        w_.network.real_market = {c.state, 0, c.latency, 0};
        w_.network.trade_host = "10.0.0.1";
        w_.network.trade_port = 7001;
        w_.network.real_market_host = "10.0.0.2";
        w_.network.real_market_port = 7002;
        w_.network.GetServerList()->Clear();
        if (c.servers) {
            w_.network.GetServerList()->Market = {{"10.0.0.2", 7002}};
            w_.network.GetServerList()->MarketDown = {{"10.0.0.3", 7103}};
        }
        EXPECT_EQ(GetNetStatus(c.kind), c.code);
        EXPECT_EQ(GetNetDescription(c.kind), c.text);
    }
    // Before any connect the address part is left out.
    w_.network.trade_host.clear();
    w_.network.trade.State = LINKSTATE_CLOSED;
    EXPECT_EQ(GetNetDescription(0), "交易网关, 无法连接");

    // Mode 0: the gateway drives the heartbeat and the baseline comes off the latency.
    w_.base.settings.HeartbeatFlag = 1;
    manager_->StartTradeHeartbeat();
    w_.Take();
    w_.network.trade = {LINKSTATE_CONNECTED, 0, 20030, 0};
    EXPECT_EQ(GetNetStatus(0), 9);
    w_.network.trade.LatencyMs = 20150;
    EXPECT_EQ(GetNetStatus(0), 7);
    EXPECT_EQ(w_.Take(), (Journal{"grade 30", "grade 150"}));
}

// Mode 1 sends one heartbeat at once and one per clamped period, one timer whatever the number of
// starts; the server flag hands the heartbeat to the gateway and runs no timer.
TEST_F(NetStatusTest, HeartbeatModes) {
    struct Case {
        int flag;
        int interval;
        int64_t period;  // 0: no timer
    };
    const Case cases[] = {{0, 1000, 5000}, {0, 20000, 20000}, {0, 900000, 600000}, {1, 20000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        w_.base.settings.HeartbeatFlag = c.flag;
        w_.base.settings.HeartbeatInterval = c.interval;
        manager_->StartTradeHeartbeat();
        manager_->StartTradeHeartbeat();
        if (c.period == 0) {
            EXPECT_EQ(w_.Take(), (Journal{"gateway heartbeat mode", "gateway heartbeat mode"}));
            EXPECT_EQ(manager_->HeartbeatMode(), 0);
            EXPECT_EQ(manager_->HeartbeatTimer(), 0u);
            continue;
        }
        EXPECT_EQ(w_.Take(), (Journal{"heartbeat", "heartbeat"}));
        EXPECT_EQ(manager_->HeartbeatMode(), 1);
        EXPECT_EQ(WaitFor("heartbeat"), c.period);
        w_.Take();
        EXPECT_EQ(WaitFor("heartbeat"), c.period);
        w_.Take();
        Post(MSG_LINK_TRADE, LINK_CLOSED, 10054);
        EXPECT_EQ(manager_->HeartbeatTimer(), 0u);
        w_.Take();
    }
}

// Server tests: each server once however often listed, results once per server when its test has
// ended, then the finish; reports of an earlier run or for a destroyed listener are dropped.
TEST_F(NetStatusTest, ServerTestsReportEachServerOnce) {
    TestRecorder listener(w_.journal);
    std::vector<Addr> servers(4);
    servers[0].Host = "10.0.0.5";
    servers[0].Port = 7000;
    servers[1].Host = "10.0.0.4";
    servers[1].Port = 7001;
    servers[2] = servers[0];
    servers[3].Host = "10.0.0.3";
    servers[3].Port = 7000;
    StartServerTest(servers, &listener);
    // Started in port-then-host order, each once.
    EXPECT_EQ(w_.Take(), (Journal{"test start 10.0.0.5:7000", "test start 10.0.0.4:7001",
                                  "test start 10.0.0.3:7000"}));
    auto& tests = w_.network.speed_tests;
    ASSERT_EQ(tests.size(), 3u);
    tests[0]->Reply(30);  // a running estimate only
    w_.Run();
    EXPECT_EQ(w_.Take(), Journal{});
    tests[1]->Finish(80);
    tests[0]->Finish(25);
    w_.Run();
    EXPECT_EQ(w_.Take(), (Journal{"result 10.0.0.5:7000 25", "result 10.0.0.4:7001 80"}));
    tests[2]->Finish(-1);
    tests[2]->Finish(-1);  // a second report changes nothing
    w_.Run();
    EXPECT_EQ(w_.Take(), (Journal{"result 10.0.0.3:7000 -1", "finished"}));

    // A new run: the old run's late reports are dropped, its tests stopped and deleted.
    const int oldRun = tests[0]->UserData();
    StartServerTest(servers, &listener);
    EXPECT_NE(tests[0]->UserData(), oldRun) << "each run its number";
    EXPECT_EQ(w_.Take().size(), 6u);  // three stops, three starts
    w_.dispatcher.Post(MSG_SERVER_TEST, oldRun, SPEED_FINISHED);
    for (auto* t : tests) {
        t->Finish(10);
    }
    w_.dispatcher.Post(MSG_SERVER_TEST, oldRun, SPEED_FINISHED);
    w_.Run();
    EXPECT_EQ(w_.Take().size(), 4u);  // this run's three results and the finish

    // Stopped: no test outlives it, nothing of the run is reported.
    StartServerTest(servers, &listener);
    w_.Take();
    auto* kept = tests[0];
    kept->Reply(5);
    StopServerTest(nullptr);
    EXPECT_TRUE(tests.empty());
    w_.Run();
    // Stopped in port-then-host order.
    EXPECT_EQ(w_.Take(), (Journal{"test stop 10.0.0.3:7000", "test stop 10.0.0.5:7000",
                                  "test stop 10.0.0.4:7001"}));

    // A destroyed listener hears nothing.
    {
        TestRecorder gone(w_.journal);
        StartServerTest(servers, &gone);
    }
    for (auto* t : tests) {
        t->Finish(10);
    }
    w_.Take();
    w_.Run();
    EXPECT_EQ(w_.Take(), Journal{});
}

TEST_F(NetStatusTest, ServerTestLimitsAndEmptyRuns) {
    TestRecorder listener(w_.journal);
    std::vector<Addr> servers(kSpeedTestThreadCap + 3);
    for (size_t i = 0; i < servers.size(); ++i) {
        servers[i].Host = "10.0.1." + std::to_string(i);
        servers[i].Port = 7000;
    }
    StartServerTest(servers, &listener);
    EXPECT_EQ(w_.network.speed_tests.size(), static_cast<size_t>(kSpeedTestThreadCap));
    StopServerTest(nullptr);

    std::vector<Addr> none;
    StartServerTest(none, &listener);
    w_.Take();
    w_.Run();
    EXPECT_EQ(w_.Take(), (Journal{"finished"}));
    w_.Run();
    EXPECT_EQ(w_.Take(), Journal{});
}

// The market-server list: the network node's set after the answer; a refusal as an error prompt;
// answers of other commands ignored; a listener destroyed first takes the request with it.
TEST_F(NetStatusTest, MarketServerList) {
    TestRecorder listener(w_.journal);
    FetchMarketServerList(&listener);
    EXPECT_EQ(w_.Take(), (Journal{"query market nodes"}));
    ASSERT_TRUE(w_.market.nodes_observer);
    auto* request =
        dynamic_cast<qvEngine::IBasicFeedbackObserver*>(w_.market.nodes_observer->target());
    ASSERT_NE(request, nullptr);
    qvEngine::SBasicFeedback other;
    other.code = 1005;
    request->Update(other);
    w_.network.GetServerList()->Market = {{"10.0.0.9", 81}, {"10.0.0.10", 80}};
    qvEngine::SBasicFeedback answer;
    answer.code = 1010;
    request->Update(answer);
    EXPECT_EQ(w_.Take(), (Journal{"list 10.0.0.10:80 10.0.0.9:81"}));
    EXPECT_EQ(w_.market.nodes_observer->target(), nullptr) << "the request deleted itself";

    FetchMarketServerList(&listener);
    answer.result = 1;
    answer.text = "超时";
    dynamic_cast<qvEngine::IBasicFeedbackObserver*>(w_.market.nodes_observer->target())
        ->Update(answer);
    EXPECT_EQ(prompts_,
              (std::vector<std::string>{"请求行情服务器列表失败, 以下是详细信息:\n超时"}));
    w_.Take();

    {
        TestRecorder gone(w_.journal);
        FetchMarketServerList(&gone);
    }
    EXPECT_EQ(w_.market.nodes_observer->target(), nullptr);

    w_.market.nodes_result = 2;  // not sent: dropped at once
    FetchMarketServerList(&listener);
    EXPECT_EQ(w_.market.nodes_observer->target(), nullptr);
}

// Every connection of the real-time link, the first included, sends every wanted instrument at
// once: what was subscribed while no link existed reaches the server when the link comes.
TEST_F(NetStatusTest, EveryRealTimeConnectionSendsTheWantedInstruments) {
    SubSpecMarket(std::set<std::string>{"rb2410", "cu2409"}, 1);
    SubSpecMarket("ag2412", 2);
    EXPECT_EQ(w_.Take(), Journal{}) << "collected, not sent yet";
    Post(MSG_LINK_MARKET, LINK_CONNECTED);
    EXPECT_EQ(manager_->RealMarketConnections(), 1);
    EXPECT_EQ(w_.Take(), (Journal{"subscribe ag2412 cu2409 rb2410"}));

    unSubSpecMarket(std::set<std::string>{"cu2409"}, 1);
    Post(MSG_LINK_MARKET, LINK_CONNECTED);
    EXPECT_EQ(w_.Take(), (Journal{"subscribe ag2412 rb2410"}));

    unSubSpecMarket(std::set<std::string>{"rb2410"}, 1);
    unSubSpecMarket(std::set<std::string>{"ag2412"}, 2);
    Post(MSG_LINK_MARKET, LINK_CONNECTED);
    EXPECT_EQ(w_.Take(), Journal{}) << "nothing wanted, nothing subscribed";
}

TEST_F(NetStatusTest, ReConnectMarketServerClosesThenConnects) {
    Addr server;
    server.Host = "10.0.0.7";
    server.Port = 7700;
    ReConnectMarketServer(server);
    EXPECT_EQ(w_.Take(), (Journal{"close real-time", "connect real-time 10.0.0.7:7700"}));
}

}  // namespace
