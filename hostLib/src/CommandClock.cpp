#include "hostLib/CommandClock.h"

#include <chrono>
#include <map>

#include "qvEngine/MessageMgr.h"

namespace hostLib {

ICommandClock::~ICommandClock() = default;

namespace {

// The main thread's loop: its clock and MessageMgr's timers, so that time-outs follow the same
// time as every other timer of the process (tests that simulate the loop's clock included).
class LoopCommandClock : public ICommandClock, private qvEngine::TimerObserver {
public:
    uint64_t NowMs() override {
        using namespace std::chrono;
        const auto now = qvEngine::MessageMgr::Instance()->Loop().Clock().Now();
        return static_cast<uint64_t>(duration_cast<milliseconds>(now.time_since_epoch()).count());
    }
    unsigned StartTimer(unsigned periodMs, std::function<void()> tick) override {
        const unsigned id = qvEngine::MessageMgr::Instance()->StartTimer(this, periodMs);
        if (id != 0) {
            ticks_[id] = std::move(tick);
        }
        return id;
    }
    void StopTimer(unsigned id) override {
        qvEngine::MessageMgr::Instance()->StopTimer(id);
        ticks_.erase(id);
    }

private:
    void OnTimer(unsigned timerId) override {
        auto it = ticks_.find(timerId);
        if (it != ticks_.end()) {
            std::function<void()> tick = it->second;  // the tick may stop its own timer
            tick();
        }
    }

    std::map<unsigned, std::function<void()>> ticks_;
};

}  // namespace

ICommandClock& DefaultCommandClock() {
    // Never destroyed: command managers may outlive any static of this library.
    static LoopCommandClock* clock = new LoopCommandClock;
    return *clock;
}

}  // namespace hostLib
