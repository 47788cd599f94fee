// The clock of the logs: the server time from the time node, read as the exchange's wall clock
// (UTC+8) whatever the machine's own zone; the system clock while no time node is registered.
#pragma once

#include <cstdint>

namespace qvEngine {

struct SLogTime {
    int Year, Month, Day, Hour, Minute, Second;
};

// Breaks utcSeconds + 8 h down as UTC; year, month, day 0 and the time -1 when that fails.
SLogTime BreakDownExchangeTime(int64_t utcSeconds);
SLogTime LogClockNow();

}  // namespace qvEngine
