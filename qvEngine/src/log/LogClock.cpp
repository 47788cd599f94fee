#include "LogClock.h"

#include <chrono>
#include <ctime>

#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"

namespace qvEngine {

namespace {

constexpr int64_t kExchangeZoneSeconds = 28800;

}  // namespace

// Plain calendar arithmetic: gmtime_r would take the C library's time-zone lock on every line.
SLogTime BreakDownExchangeTime(int64_t utcSeconds) {
    using namespace std::chrono;
    const int64_t local = utcSeconds + kExchangeZoneSeconds;
    const int64_t day = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    const int64_t second_of_day = local - day * 86400;
    const year_month_day date{sys_days(days(day))};
    if (!date.ok()) {
        return SLogTime{0, 0, 0, -1, -1, -1};
    }
    return SLogTime{
        int(date.year()),          int(unsigned(date.month())),  int(unsigned(date.day())),
        int(second_of_day / 3600), int(second_of_day / 60 % 60), int(second_of_day % 60)};
}

SLogTime LogClockNow() {
    // Lines written before the time module is loaded, or after it is gone, still get a time.
    qvTime* node = qvGetNode<qvTime>(NODE_TIME);
    const int64_t now =
        node ? static_cast<int64_t>(node->GetServerTime()) : static_cast<int64_t>(time(nullptr));
    return BreakDownExchangeTime(now);
}

}  // namespace qvEngine
