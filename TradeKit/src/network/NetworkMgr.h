// The library's receiver of the network module's link messages. So far it keeps the trade
// heartbeat: one timer at a time, started after each successful gateway authentication and
// stopped when the trade link closes or the log-in is abandoned.
#pragma once

#include <cstdint>

#include "qvEngine/MessageMgr.h"

namespace tradeKit {

class NetworkMgr : public qvEngine::MsgObserver, public qvEngine::TimerObserver {
public:
    // Heartbeat periods outside these bounds are clamped (ms).
    static constexpr int kMinHeartbeatMs = 5000;
    static constexpr int kMaxHeartbeatMs = 600000;

    // Registers for the trade link's messages.
    NetworkMgr();
    // Stops the heartbeat timer and leaves the dispatcher.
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
    unsigned HeartbeatTimer() const { return heartbeat_timer_; }

    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(unsigned timerId) override;

private:
    unsigned heartbeat_timer_ = 0;
    int heartbeat_mode_ = 0;
};

}  // namespace tradeKit
