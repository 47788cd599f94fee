#include "LogClock.h"

#include <ctime>

#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"

namespace qvEngine {

namespace {

constexpr int64_t kExchangeZoneSeconds = 28800;

}  // namespace

SLogTime BreakDownExchangeTime(int64_t utcSeconds) {
    const time_t t = static_cast<time_t>(utcSeconds + kExchangeZoneSeconds);
    tm parts;
    if (!gmtime_r(&t, &parts)) {
        return SLogTime{0, 0, 0, -1, -1, -1};
    }
    return SLogTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                    parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

SLogTime LogClockNow() {
    // Lines written before the time module is loaded, or after it is gone, still get a time.
    qvTime* node = qvGetNode<qvTime>(NODE_TIME);
    const int64_t now =
        node ? static_cast<int64_t>(node->GetServerTime()) : static_cast<int64_t>(time(nullptr));
    return BreakDownExchangeTime(now);
}

}  // namespace qvEngine
