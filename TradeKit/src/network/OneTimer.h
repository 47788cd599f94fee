// One repeating dispatcher timer of an observer, at most one at a time: arming it again replaces
// the running one.
#pragma once

#include "qvEngine/MessageMgr.h"

namespace tradeKit {

class OneTimer {
public:
    explicit OneTimer(qvEngine::MessageMgr& dispatcher) : dispatcher_(dispatcher) {}
    ~OneTimer() { Stop(); }
    OneTimer(const OneTimer&) = delete;
    OneTimer& operator=(const OneTimer&) = delete;

    void Arm(qvEngine::TimerObserver* observer, unsigned elapseMs) {
        Stop();
        id_ = dispatcher_.StartTimer(observer, elapseMs);
    }
    void Stop() {
        if (id_ != 0) {
            dispatcher_.StopTimer(id_);
            id_ = 0;
        }
    }
    // The running timer's id, 0 when none runs.
    unsigned Id() const { return id_; }
    bool Is(unsigned id) const { return id_ != 0 && id == id_; }

private:
    qvEngine::MessageMgr& dispatcher_;
    unsigned id_ = 0;
};

}  // namespace tradeKit
