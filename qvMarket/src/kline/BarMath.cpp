#include "kline/BarMath.h"

#include <limits>

namespace market {

namespace {

using Wide = __int128;

constexpr Wide kMax = std::numeric_limits<int64_t>::max();
constexpr Wide kMin = std::numeric_limits<int64_t>::min();

int64_t Narrow(Wide v) {
    return v > kMax   ? std::numeric_limits<int64_t>::max()
           : v < kMin ? std::numeric_limits<int64_t>::min()
                      : static_cast<int64_t>(v);
}

Wide PowerOfTen(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

}  // namespace

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) {
        return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return r;
}

int64_t TurnoverCents(int64_t multiplier, int64_t volume, int64_t price, int decimals) {
    if (decimals < 0 || decimals > 18) {
        return 0;
    }
    // |multiplier x volume| < 2^126 always fits; a third factor that overflows 128 bits leaves a
    // magnitude of at least 2^127, beyond int64 even after dividing by 10^16.
    Wide value = static_cast<Wide>(multiplier) * volume;
    if (__builtin_mul_overflow(value, static_cast<Wide>(price), &value)) {
        const bool negative = ((multiplier < 0) != (volume < 0)) != (price < 0);
        return Narrow(negative ? kMin - 1 : kMax + 1);
    }
    const Wide huge = static_cast<Wide>(1) << 126;  // beyond int64 even after any divisor
    if (value >= huge || value <= -huge) {
        return Narrow(value);
    }
    if (decimals <= 2) {
        const Wide factor = PowerOfTen(2 - decimals);
        if (value > kMax || value < kMin) {
            return Narrow(value);
        }
        return Narrow(value * factor);
    }
    const Wide divisor = PowerOfTen(decimals - 2);
    const bool negative = value < 0;
    const Wide magnitude = negative ? -value : value;
    Wide cents = magnitude / divisor;
    if (2 * (magnitude % divisor) >= divisor) {
        ++cents;
    }
    return Narrow(negative ? -cents : cents);
}

}  // namespace market
