// Measures how long a scope lives: the destructor writes the name and the elapsed milliseconds to
// the event log.
#pragma once

#include <cstdint>
#include <string>

namespace qvEngine {

class CLifetimeCounter {
public:
    explicit CLifetimeCounter(const std::string& name);
    CLifetimeCounter(const CLifetimeCounter&);
    CLifetimeCounter& operator=(const CLifetimeCounter&);
    ~CLifetimeCounter();

    std::string Name;
    int64_t Start;  // counter value at construction

    // Counter ticks per second (the monotonic clock counts nanoseconds).
    static int64_t m_lFrequncy;
};

}  // namespace qvEngine
