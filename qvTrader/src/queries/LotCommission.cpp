#include "queries/LotCommission.h"

#include <cmath>
#include <limits>

#include "qvEngine/trade/RateRecords.h"

namespace qvtrader {

namespace {

using Wide = __int128;

// Rates are read as integers of 10^-10.
constexpr int kRatePlaces = 10;
// The largest rate magnitude that still fits 64 bits once scaled.
constexpr double kMaxRate = 9.0e8;

Wide Pow10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

// The rate in units of 10^-10; false for an unset, non-finite or absurd rate (counts as 0).
bool ScaledRate(double rate, int64_t* out) {
    if (IsRateUnset(rate) || !std::isfinite(rate) || std::fabs(rate) > kMaxRate) {
        *out = 0;
        return false;
    }
    *out = std::llround(rate * 1e10);
    return true;
}

// num / den rounded half away from zero; den > 0.
Wide DivideRounded(Wide num, Wide den) {
    Wide q = num / den;
    Wide r = num % den;
    if (r < 0) {
        r = -r;
    }
    if (2 * r >= den) {
        q += num < 0 ? -1 : 1;
    }
    return q;
}

bool Multiply(Wide a, Wide b, Wide* out) {
    return !__builtin_mul_overflow(a, b, out);
}

int64_t Clamp(Wide v) {
    if (v > std::numeric_limits<int64_t>::max()) {
        return std::numeric_limits<int64_t>::max();
    }
    if (v < std::numeric_limits<int64_t>::min()) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(v);
}

}  // namespace

int64_t LotCommission(double perLot,
                      double byValue,
                      int unit,
                      int64_t price,
                      int decimals,
                      uint32_t volume) {
    int64_t lotRate = 0;
    int64_t valueRate = 0;
    ScaledRate(perLot, &lotRate);
    ScaledRate(byValue, &valueRate);
    const Wide scale = Pow10(kRatePlaces);
    // volume x perLot, in cents.
    const Wide perLots = DivideRounded(Wide(volume) * lotRate, scale);

    // unit x price x byValue in price units, then cents: x 10^(2 - decimals).
    // A product past the 128-bit range is far past the 64-bit one: it stops at the limit.
    Wide perLotTurnover = 0;
    if (decimals >= 0 && decimals <= 18 && valueRate != 0 && unit != 0 && price != 0) {
        const bool negative = ((unit < 0) != (price < 0)) != (valueRate < 0);
        const Wide limit = negative ? Wide(std::numeric_limits<int64_t>::min())
                                    : Wide(std::numeric_limits<int64_t>::max());
        Wide turnover = 0;
        Wide den = scale;
        bool fits = Multiply(Wide(unit) * price, valueRate, &turnover);
        if (fits && decimals < 2) {
            fits = Multiply(turnover, Pow10(2 - decimals), &turnover);
        } else if (decimals > 2) {
            den *= Pow10(decimals - 2);
        }
        perLotTurnover = fits ? DivideRounded(turnover, den) : limit;
    }
    Wide total = 0;
    if (!Multiply(perLotTurnover, Wide(volume), &total)) {
        total = perLotTurnover < 0 ? std::numeric_limits<int64_t>::min()
                                   : std::numeric_limits<int64_t>::max();
    }
    return Clamp(Wide(Clamp(perLots)) + Wide(Clamp(total)));
}

}  // namespace qvtrader
