// The library's receiver of the network module's link messages, and the state behind the network
// status exports. It tells the net-status listeners when the trade or real-time market link
// changes or the trade link is lost for good; re-authenticates when the trade link is lost while
// logged in; reconnects the real-time market link after growing delays; keeps the trade heartbeat
// (one timer at a time, started after each successful gateway authentication, stopped when the
// trade link closes or the log-in is abandoned); grades the links' latencies; runs the server
// speed tests of the user interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LatencyBaseline.h"
#include "MarketReConnect.h"
#include "OneTimer.h"
#include "ServerTests.h"
#include "TraderReConnect.h"
#include "qvEngine/MessageMgr.h"

namespace tradeKit {

class INetStatusListener;
class IBalloonListener;

class NetworkMgr : public qvEngine::MsgObserver, public qvEngine::TimerObserver {
public:
    // Heartbeat periods outside these bounds are clamped (ms).
    static constexpr int kMinHeartbeatMs = 5000;
    static constexpr int kMaxHeartbeatMs = 600000;

    // Registers with the dispatcher for the authentication, real-time market and trade links, the
    // server tests and the server texts, in this order. Tests give a dispatcher of their own.
    explicit NetworkMgr(qvEngine::MessageMgr& dispatcher = *qvEngine::MessageMgr::Instance());
    // Stops every timer and test and leaves the dispatcher.
    ~NetworkMgr() override;
    NetworkMgr(const NetworkMgr&) = delete;
    NetworkMgr& operator=(const NetworkMgr&) = delete;

    // With the log-in settings' server-heartbeat flag the gateway is asked to drive the heartbeat
    // (mode 0); otherwise one heartbeat goes out now and the timer sends one every period (mode 1).
    // A timer still running from an earlier start is stopped first.
    void StartTradeHeartbeat();
    void StopHeartbeat();

    // 1: the library sends heartbeats on its timer; 0: the gateway drives them (0 at start).
    int HeartbeatMode() const { return heartbeat_mode_; }
    // The running heartbeat timer, 0 when none runs.
    unsigned HeartbeatTimer() const { return heartbeat_timer_.Id(); }

    // The exports' work.
    int NetStatus(int kind);
    std::string NetDescription(int kind);
    void AddNetStatusListener(INetStatusListener* listener);
    void RemoveNetStatusListener(INetStatusListener* listener);
    void AddBalloonListener(IBalloonListener* listener);
    void RemoveBalloonListener(IBalloonListener* listener);
    void TellBalloon(const std::string& title, const std::string& text);

    const std::string& LastServerText() const { return last_server_text_; }
    int RealMarketConnections() const { return real_market_connections_; }
    CMarketReConnect& MarketReConnect() { return market_reconnect_; }
    CTraderReConnect& TraderReConnect() { return trader_reconnect_; }
    ServerTests& Tests() { return server_tests_; }

    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(unsigned timerId) override;

private:
    void OnRealMarketLink(uintptr_t event);
    void OnTradeLink(uintptr_t event, intptr_t error);
    void TellStatusChange();
    void TellDisconnect();
    // The trade link's latency to grade: corrected by the baseline while the gateway drives the
    // heartbeat.
    int64_t TradeLatency(int rawMs);

    qvEngine::MessageMgr& dispatcher_;
    OneTimer heartbeat_timer_;
    int heartbeat_mode_ = 0;
    std::string last_server_text_;
    CMarketReConnect market_reconnect_;
    int real_market_connections_ = 0;
    CTraderReConnect trader_reconnect_;
    LatencyBaseline baseline_;
    std::vector<INetStatusListener*> status_listeners_;
    std::vector<IBalloonListener*> balloon_listeners_;
    ServerTests server_tests_;
};

// The library's network manager: made on first use (on the main dispatcher), destroyed by
// ExitModule. CreateNetworkMgrOn makes it on a dispatcher of the caller's (tests: a loop on a
// simulated clock) unless it exists already.
NetworkMgr& TheNetworkMgr();
NetworkMgr& CreateNetworkMgrOn(qvEngine::MessageMgr& dispatcher);
// The manager when it exists, else null (nothing is made).
NetworkMgr* NetworkMgrIfCreated();
void DestroyNetworkMgr();

}  // namespace tradeKit
