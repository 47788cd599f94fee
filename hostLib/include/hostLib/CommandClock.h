// The time source of the command manager's time-outs. The default runs on the main thread's event
// loop; tests give the manager a clock they advance by hand.
#pragma once

#include <cstdint>
#include <functional>

namespace hostLib {

class ICommandClock {
public:
    virtual ~ICommandClock();
    // Milliseconds of a monotonic clock.
    virtual uint64_t NowMs() = 0;
    // Calls tick every periodMs on the main thread until StopTimer; returns an id, never 0.
    virtual unsigned StartTimer(unsigned periodMs, std::function<void()> tick) = 0;
    virtual void StopTimer(unsigned id) = 0;
};

// The clock of the process's command managers when they are given none.
ICommandClock& DefaultCommandClock();

}  // namespace hostLib
