#include "qvTime/TimeSpan.h"

#include "WrappingMath.h"

using qvTimeMath::WrappingAdd;
using qvTimeMath::WrappingMul;
using qvTimeMath::WrappingSub;

TimeSpan::TimeSpan(long days, int hours, int minutes, int seconds) {
    int64_t total = WrappingAdd(WrappingMul(days, 24), hours);
    total = WrappingAdd(WrappingMul(total, 60), minutes);
    seconds_ = WrappingAdd(WrappingMul(total, 60), seconds);
}

// Each remainder lies strictly between -24, -60 or -60 and the positive bound, so it fits an int.
int TimeSpan::GetHours() const {
    return static_cast<int>(seconds_ / 3600 - (seconds_ / 86400) * 24);
}

int TimeSpan::GetMinutes() const {
    return static_cast<int>(seconds_ / 60 - (seconds_ / 3600) * 60);
}

int TimeSpan::GetSeconds() const {
    return static_cast<int>(seconds_ - (seconds_ / 60) * 60);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
    return TimeSpan(WrappingAdd(seconds_, other.seconds_));
}

TimeSpan TimeSpan::operator-(TimeSpan other) const {
    return TimeSpan(WrappingSub(seconds_, other.seconds_));
}

TimeSpan& TimeSpan::operator+=(TimeSpan other) {
    seconds_ = WrappingAdd(seconds_, other.seconds_);
    return *this;
}

TimeSpan& TimeSpan::operator-=(TimeSpan other) {
    seconds_ = WrappingSub(seconds_, other.seconds_);
    return *this;
}
