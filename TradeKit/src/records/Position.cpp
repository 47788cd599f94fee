#include "TradeKit/records/Position.h"

#include <limits>

#include "MarketLookups.h"
#include "ValueMembers.h"
#include "qvEngine/records/MoneySum.h"

namespace tradeKit {

TRADEKIT_VALUE_MEMBERS(Position);

namespace {

// Sum of price x volume and of the volumes over the lots, in 128 bits: no lot list can overflow
// them (each product fits in 95 bits).
struct LotSums {
    __int128 Value = 0;
    __int128 Volume = 0;
};

LotSums SumLots(const std::vector<PositionLot>& lots) {
    LotSums sums;
    for (const PositionLot& lot : lots) {
        sums.Value += static_cast<__int128>(lot.Price) * lot.Volume;
        sums.Volume += lot.Volume;
    }
    return sums;
}

int64_t ClampToInt64(__int128 value) {
    if (value > std::numeric_limits<int64_t>::max()) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value < std::numeric_limits<int64_t>::min()) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

int AddVolumes(int a, int b) {
    int sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return sum;
}

}  // namespace

std::string Position::Description(int column, int /*ignored*/) const {
    switch (column) {
        case 0:
            return records::DirectionText(IsSell);
        case 1:
            return records::IsDomestic(InstrumentId) ? records::HedgeText(IsHedge) : "";
        case 2:
            if (!records::IsDomestic(InstrumentId)) {
                return {};
            }
            return IsYesterday != 0 ? "昨仓" : "今仓";
        case 3:
            // The closable volume.
            if (!records::IsDomestic(InstrumentId)) {
                return {};
            }
            return std::to_string(static_cast<int64_t>(Volume()) - FrozenVolume);
        default:
            return {};
    }
}

unsigned Position::Volume() const {
    unsigned sum = 0;
    for (const PositionLot& lot : Lots) {
        sum += static_cast<unsigned>(lot.Volume);
    }
    return sum;
}

double Position::d_Cost() const {
    const LotSums sums = SumLots(Lots);
    if (sums.Volume == 0) {
        return 0;
    }
    // Whole part and remainder apart, so that the quotient keeps every digit a double holds.
    return static_cast<double>(sums.Value / sums.Volume) +
           static_cast<double>(sums.Value % sums.Volume) / static_cast<double>(sums.Volume);
}

int64_t Position::i_Cost() const {
    if (Lots.size() == 1) {
        return Lots.front().Price;
    }
    LotSums sums = SumLots(Lots);
    if (sums.Volume == 0) {
        return 0;
    }
    if (sums.Volume < 0) {
        sums.Value = -sums.Value;
        sums.Volume = -sums.Volume;
    }
    // The average rounded half up: floor((2 x value + volume) / (2 x volume)). Negative averages
    // round down from the half as well (-100 stays -100, -100.5 gives -100).
    const __int128 numerator = 2 * sums.Value + sums.Volume;
    const __int128 denominator = 2 * sums.Volume;
    __int128 rounded = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) {
        --rounded;
    }
    return ClampToInt64(rounded);
}

bool Position::operator+=(const Position& other) {
    if (InstrumentId != other.InstrumentId || IsSell != other.IsSell ||
        IsYesterday != other.IsYesterday || IsHedge != other.IsHedge) {
        return false;
    }
    FrozenVolume = AddVolumes(FrozenVolume, other.FrozenVolume);
    Commission = qvEngine::AddMoney(Commission, other.Commission, "持仓手续费");
    Margin = qvEngine::AddMoney(Margin, other.Margin, "持仓保证金");
    FirstOpenTime = other.FirstOpenTime;
    OpenTime = other.OpenTime;
    // Copied first: other may be this position.
    const std::vector<PositionLot> added = other.Lots;
    Lots.insert(Lots.end(), added.begin(), added.end());
    return true;
}

}  // namespace tradeKit
