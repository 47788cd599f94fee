#include "qvEngine/ManualLoopClock.h"

namespace qvEngine {

ManualLoopClock::~ManualLoopClock() = default;

std::chrono::nanoseconds ManualLoopClock::BeforeSleep(std::chrono::nanoseconds wanted) {
    if (wanted < std::chrono::nanoseconds(0)) {
        return wanted;  // no deadline to jump to: really wait for work from outside
    }
    Advance(wanted);
    return std::chrono::nanoseconds(0);
}

}  // namespace qvEngine
