#include "hostLib/CommandClock.h"

#include <chrono>

namespace hostLib {

ICommandClock::~ICommandClock() = default;

namespace {

// Monotonic time; its timers do not fire until the event loop drives them.
class SteadyCommandClock : public ICommandClock {
public:
    uint64_t NowMs() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    unsigned StartTimer(unsigned, std::function<void()>) override { return ++last_id_; }
    void StopTimer(unsigned) override {}

private:
    unsigned last_id_ = 0;
};

}  // namespace

ICommandClock& DefaultCommandClock() {
    static SteadyCommandClock clock;
    return clock;
}

}  // namespace hostLib
