// Scripted nodes for the network manager's tests: a network node whose links stand as the test
// says and whose messages go to a dispatcher on a simulated clock, a client-base node, trader and
// market nodes that record what the library asks and keep the observers it gives, and speed tests
// the test ends by hand. Every call the library makes lands in one journal, in order.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeClientBase.h"
#include "FakeMarketNode.h"
#include "FakeNetworkNode.h"
#include "qvEngine/ManualLoopClock.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/ClientLoginInfo.h"
#include "qvTraderImpl.h"

namespace scripted {

using Journal = std::vector<std::string>;

// A dispatcher of its own on a loop with a simulated clock.
class Dispatcher : public qvEngine::MessageMgr {
public:
    explicit Dispatcher(qvEngine::EventLoop& loop) : MessageMgr(loop) {}
    ~Dispatcher() override = default;
};

// A speed test the test ends: Finish sets its latency and ends the run, then reports as the real
// test does (reply, then finished) through the dispatcher.
class SpeedTest : public CNetSpeedTest {
public:
    SpeedTest(Journal& journal, qvEngine::MessageMgr& dispatcher, std::vector<SpeedTest*>& live)
        : journal_(journal), dispatcher_(dispatcher), live_(live) {
        live_.push_back(this);
    }
    ~SpeedTest() override { std::erase(live_, this); }

    int Start() override {
        journal_.push_back("test start " + Name());
        state_.RunState = 1;
        return 1;
    }
    void Stop() override {
        journal_.push_back("test stop " + Name());
        state_.RunState = 2;
    }
    void SetServer(const SServerAddr& server) override { server_ = server; }
    void SetUserData(int data) override { user_data_ = data; }
    void SetResultMsg(int msg) override { msg_ = msg; }
    void SetResultObserver(IResult*) override {}
    void GetResult(SSpeedTestResult* out) override { *out = state_; }

    // An answer: the running estimate and a reply report.
    void Reply(int latencyMs) {
        state_.LatencyMs = latencyMs;
        dispatcher_.Post(static_cast<unsigned>(msg_), user_data_, SPEED_REPLY);
    }
    // The end of the run and its last report.
    void Finish(int latencyMs) {
        state_.LatencyMs = latencyMs;
        state_.RunState = 2;
        dispatcher_.Post(static_cast<unsigned>(msg_), user_data_, SPEED_FINISHED);
    }
    std::string Name() const { return server_.Host + ":" + std::to_string(server_.Port); }
    int UserData() const { return user_data_; }

private:
    Journal& journal_;
    qvEngine::MessageMgr& dispatcher_;
    std::vector<SpeedTest*>& live_;
    SServerAddr server_;
    int user_data_ = 0;
    int msg_ = 0;
    SSpeedTestResult state_;
};

class Network : public FakeNetworkNode {
public:
    Network(Journal& journal, qvEngine::MessageMgr& dispatcher)
        : journal_(journal), dispatcher_(dispatcher) {}

    int CloseTradeServer() override {
        journal_.push_back("close trade");
        trade.State = LINKSTATE_CLOSED;
        return 1;
    }
    SLinkStatus* GetTradeStatus(SLinkStatus* out) override { return Copy(trade, out); }
    void GetTradeServer(std::string* host, int* port) override {
        *host = trade_host;
        *port = trade_port;
    }
    void SendTradeHeartbeat() override { journal_.push_back("heartbeat"); }
    int ConnectRealMarket(const std::string& host, int port) override {
        journal_.push_back("connect real-time " + host + ":" + std::to_string(port));
        return 1;
    }
    int CloseRealMarket() override {
        journal_.push_back("close real-time");
        return 1;
    }
    SLinkStatus* GetRealMarketStatus(SLinkStatus* out) override { return Copy(real_market, out); }
    void GetRealMarketServer(std::string* host, int* port) override {
        *host = real_market_host;
        *port = real_market_port;
    }
    void GetMarketDownServer(std::string* host, int* port) override {
        *host = "10.0.0.3";
        *port = 7103;
    }
    void Post(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        dispatcher_.Post(msg, wParam, lParam);
    }
    void SendText(unsigned msg, const std::string& text) override {
        journal_.push_back("text " + text);
        dispatcher_.Send(msg, LINK_TEXT, reinterpret_cast<intptr_t>(text.c_str()));
    }
    CNetSpeedTest* CreateSpeedTest() override {
        return new SpeedTest(journal_, dispatcher_, speed_tests);
    }
    // The real node's grades.
    int GetTradeNetLevel(unsigned latencyMs) override {
        journal_.push_back("grade " + std::to_string(latencyMs));
        return Grade(latencyMs);
    }
    int GetMarketNetLevel(unsigned latencyMs) override { return Grade(latencyMs); }

    SLinkStatus trade;
    std::string trade_host;
    int trade_port = 0;
    SLinkStatus real_market;
    std::string real_market_host;
    int real_market_port = 0;
    std::vector<SpeedTest*> speed_tests;  // the live ones, in creation order

private:
    static SLinkStatus* Copy(const SLinkStatus& status, SLinkStatus* out) {
        *out = status;
        return out;
    }
    static int Grade(unsigned ms) { return ms < 50 ? 4 : ms < 100 ? 3 : ms < 200 ? 2 : 1; }

    Journal& journal_;
    qvEngine::MessageMgr& dispatcher_;
};

class ClientBase : public FakeClientBase {
public:
    explicit ClientBase(Journal& journal) : journal_(journal) {}

    int Authenticate(const qvEngine::SAuthenInput& input,
                     qvEngine::IAuthenObserver* observer) override {
        journal_.push_back("authenticate " + input.UserName + " " + input.Password + " " +
                           input.Role + " force " + std::to_string(input.Force));
        authen_observer = observer;
        return authenticate_result;
    }
    void SetLoginState(int state) override { login_state = state; }
    int GetLoginState() override { return login_state; }
    int ConnectTradeServer(const std::string& host, int port) override {
        journal_.push_back("connect trade " + host + ":" + std::to_string(port));
        return connect_result;
    }
    qvEngine::ClientLoginInfo* GetClientLoginInfo() override { return &settings; }

    int login_state = LOGIN_IDLE;
    int authenticate_result = 1;
    int connect_result = 1;
    qvEngine::IAuthenObserver* authen_observer = nullptr;
    qvEngine::ClientLoginInfo settings;

private:
    Journal& journal_;
};

// The trader node's code, but for the gateway calls, which are recorded.
class Trader : public qvTraderImpl {
public:
    explicit Trader(Journal& journal) : journal_(journal) {}

    int SetHeartbeatMode(Observer*) override {
        journal_.push_back("gateway heartbeat mode");
        return 1;
    }
    int AuthenticateGateway(Observer* observer) override {
        journal_.push_back("authenticate gateway");
        gateway_observer = observer;
        return gateway_result;
    }
    int LoadUserData(const SUserSyncParam* param, Observer* observer) override {
        journal_.push_back("load trade data " + std::to_string(param->UserId));
        load_observer = observer;
        return load_result;
    }

    int gateway_result = 1;
    Observer* gateway_observer = nullptr;
    int load_result = 1;
    Observer* load_observer = nullptr;

private:
    Journal& journal_;
};

class Market : public FakeMarketNode {
public:
    explicit Market(Journal& journal) : journal_(journal) {}

    void ReConnectRealMarket(int useLast) override {
        journal_.push_back(useLast != 0 ? "reconnect last" : "reconnect by speed test");
    }
    int QueryMarketNodes(qvEngine::IObserver* feedback) override {
        journal_.push_back("query market nodes");
        nodes_observer = feedback != nullptr ? feedback->bridge() : nullptr;
        return nodes_result;
    }

    int LoginMarketServer(qvEngine::IObserver* observer) override {
        journal_.push_back("market log-in");
        login_observer = observer;
        return login_result;
    }
    int QueryInstruments(qvEngine::IObserver*) override {
        journal_.push_back("instruments");
        return 1;
    }

    void SubscribeMarket(const std::set<std::string>& codes) override {
        std::string line = "subscribe";
        for (const std::string& code : codes) {
            line += " " + code;
        }
        journal_.push_back(line);
    }

    int nodes_result = 1;
    int login_result = 1;
    qvEngine::IObserver* login_observer = nullptr;
    // Weak: the request may be gone before the answer.
    qvEngine::RefPtr<qvEngine::RefBridge> nodes_observer;

private:
    Journal& journal_;
};

// The four nodes registered in a registry of their own, on one simulated clock.
struct World {
    qvEngine::ManualLoopClock clock;
    qvEngine::EventLoop loop{&clock};
    Dispatcher dispatcher{loop};
    Journal journal;
    qvCore core;
    Network network{journal, dispatcher};
    ClientBase base{journal};
    Trader trader{journal};
    Market market{journal};

    World() {
        core.AddNode(NODE_NETWORK, &network);
        core.AddNode(NODE_CLIENT_BASE, &base);
        core.AddNode(NODE_TRADER, &trader);
        core.AddNode(NODE_MARKET, &market);
    }
    ~World() {
        core.RemoveNode(&market);
        core.RemoveNode(&trader);
        core.RemoveNode(&base);
        core.RemoveNode(&network);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Delivers what is due now.
    void Run() { loop.RunReady(); }
    // Moves the clock on by ms, delivering every message and tick on the way.
    void Pass(int64_t ms) {
        const auto end = clock.Now() + std::chrono::milliseconds(ms);
        loop.RunUntil([&] { return clock.Now() >= end; }, std::chrono::milliseconds(ms));
        Run();
    }
    int64_t NowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   const_cast<qvEngine::ManualLoopClock&>(clock).Now().time_since_epoch())
            .count();
    }
    // The journal so far, emptied.
    Journal Take() { return std::exchange(journal, {}); }
};

}  // namespace scripted
