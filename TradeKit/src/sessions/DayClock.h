// Times of day as seconds since midnight, in [0, 86400). Hours and minutes outside their ranges
// (a market node may send any int) are taken modulo a day, so that every length stays in range.
#pragma once

#include <cstdint>

namespace tradeKit::sessions {

constexpr int64_t kDaySeconds = 86400;

// The seconds of (hour, minute), modulo a day.
inline int64_t DaySeconds(int hour, int minute) {
    const int64_t raw = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60;
    return (raw % kDaySeconds + kDaySeconds) % kDaySeconds;
}

// From a to b, across midnight when a lies later; 0 for equal times.
inline int64_t Length(int64_t a, int64_t b) {
    return (b - a + kDaySeconds) % kDaySeconds;
}

// s seconds after t, on a whole minute (the seconds left over are dropped).
inline int64_t AddSeconds(int64_t t, int64_t s) {
    return (t + s) % kDaySeconds / 60 * 60;
}

inline int HourOf(int64_t t) {
    return static_cast<int>(t / 3600);
}

inline int MinuteOf(int64_t t) {
    return static_cast<int>(t % 3600 / 60);
}

}  // namespace tradeKit::sessions
