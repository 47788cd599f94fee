#include "qvEngine/records/PriceMath.h"

#include "CheckedMath.h"

namespace qvEngine {

namespace {

// 10^n for n in 0..18.
uint64_t PowerOfTen(int n) {
    uint64_t p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

// |value| without overflow, also for INT64_MIN.
uint64_t Magnitude(int64_t value) {
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

int64_t ToCents(int decimals, int64_t value) {
    if (decimals < 0 || decimals > kMaxPriceDecimals) {
        return 0;
    }
    if (decimals == 2) {
        return value;
    }
    if (decimals < 2) {
        return checked::Mul(value, static_cast<int64_t>(PowerOfTen(2 - decimals)));
    }
    // Divide the magnitude and round the remainder half up, then put the sign back: that is
    // rounding half away from zero for both signs.
    const uint64_t divisor = PowerOfTen(decimals - 2);
    const uint64_t magnitude = Magnitude(value);
    uint64_t cents = magnitude / divisor;
    if (2 * (magnitude % divisor) >= divisor) {
        ++cents;  // divisor <= 10^16, so twice the remainder cannot overflow
    }
    // cents <= |INT64_MIN| / 10 here, so both signs fit.
    return value < 0 ? -static_cast<int64_t>(cents) : static_cast<int64_t>(cents);
}

std::string FormatPrice(int decimals, int64_t value) {
    if (decimals < 0 || decimals > kMaxPriceDecimals) {
        return {};
    }
    const uint64_t divisor = PowerOfTen(decimals);
    const uint64_t magnitude = Magnitude(value);
    std::string text = value < 0 ? "-" : "";
    text += std::to_string(magnitude / divisor);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % divisor);
        text += '.';
        text.append(static_cast<size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

}  // namespace qvEngine
