// A simulated loop clock for tests: time moves only when the test calls Advance, or when a loop
// on this clock has nothing ready and would sleep; it then jumps to the end of that sleep at once.
// So RunUntil(condition, 10000ms) runs the timers of those ten seconds and returns immediately,
// and a test steps time exactly with Advance + RunReady. Work from other threads does not hold the
// jump back: tests of cross-thread posting use the steady clock.
#pragma once

#include <atomic>

#include "qvEngine/EventLoop.h"

namespace qvEngine {

class ManualLoopClock : public ILoopClock {
public:
    ManualLoopClock() = default;
    ~ManualLoopClock() override;

    TimePoint Now() override { return TimePoint(std::chrono::nanoseconds(now_ns_.load())); }
    std::chrono::nanoseconds BeforeSleep(std::chrono::nanoseconds wanted) override;

    void Advance(std::chrono::nanoseconds step) { now_ns_ += step.count(); }

private:
    std::atomic<int64_t> now_ns_{0};
};

}  // namespace qvEngine
