// Reconnection of the real-time market link after it was lost: each restart event waits the
// growing delay (only while the trade link is connected), then reconnects, alternately to the last
// server and to a server chosen by speed test. A connection resets the delay.
#pragma once

#include "GrowingDelay.h"
#include "OneTimer.h"

namespace tradeKit {

class CMarketReConnect : public qvEngine::TimerObserver {
public:
    explicit CMarketReConnect(qvEngine::MessageMgr& dispatcher) : timer_(dispatcher) {}
    CMarketReConnect(const CMarketReConnect&) = delete;
    CMarketReConnect& operator=(const CMarketReConnect&) = delete;

    // A restart event: one more attempt; a trade heartbeat goes out; the timer is armed with the
    // current delay when the trade link is connected.
    void Start();
    // The link connected: the delay starts again from the first (the attempt count stays) and a
    // wait still running ends.
    void OnConnected();
    // The trade link was authenticated again: everything starts afresh and the link is reconnected
    // at once by speed test.
    void ReconnectNow();

    unsigned Timer() const { return timer_.Id(); }
    unsigned DelayMs() const { return delay_.Ms(); }
    int Attempts() const { return attempts_; }

    void OnTimer(unsigned timerId) override;

private:
    OneTimer timer_;
    GrowingDelay delay_;
    int attempts_ = 0;
};

}  // namespace tradeKit
