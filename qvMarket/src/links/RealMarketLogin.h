// The choice of the real-time market server, made on each start (qvMarket::ReConnectRealMarket).
//
// The candidates are the market servers. One is connected at once; with more, each is
// speed-tested, the tests reporting by message. The servers whose test has an answer within the
// answer window (10 ms) after the first answer are the choice, one drawn at random among them;
// when none answers before the fallback wait (6000 ms), the one with the smallest measured latency
// is connected. Whichever fires first decides; the other then does nothing.
//
// Main thread only. The tests stay allocated until the next start or the chooser's end.
#pragma once

#include <random>
#include <set>

#include "links/SpeedCandidates.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/MessageMgr.h"

class qvNetwork;

namespace market {

class CRealMarketLogin : public qvEngine::TimerObserver, public qvEngine::MsgObserver {
public:
    static constexpr unsigned kDefaultFallbackMs = 6000;
    static constexpr unsigned kDefaultAnswerWindowMs = 10;

    // Registers for the tests' message.
    CRealMarketLogin();
    ~CRealMarketLogin() override;
    CRealMarketLogin(const CRealMarketLogin&) = delete;
    CRealMarketLogin& operator=(const CRealMarketLogin&) = delete;

    // A new choice among the network node's market servers.
    void Start(qvNetwork* network);

    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(unsigned timerId) override;

    // Tests shorten the waits.
    void SetTimings(unsigned fallbackMs, unsigned answerWindowMs);
    bool Chosen() const { return chosen_; }

private:
    // The tests' user data: the server number in the low 16 bits, the round above.
    static constexpr uintptr_t kNumberMask = 0xFFFF;
    int RoundBits() const { return (round_ & 0x7FFF) << 16; }
    void StopTimer(unsigned& id);
    void Connect(int number);
    void OnAnswerWindowEnd();
    void OnFallback();

    qvNetwork* network_ = nullptr;
    CSpeedCandidates candidates_;
    std::set<int> answered_;
    qvEngine::ILoopClock::TimePoint first_answer_;
    bool chosen_ = false;
    int round_ = 0;
    unsigned fallback_timer_ = 0;
    unsigned window_timer_ = 0;
    unsigned fallback_ms_ = kDefaultFallbackMs;
    unsigned window_ms_ = kDefaultAnswerWindowMs;
    std::mt19937 random_;
};

}  // namespace market
