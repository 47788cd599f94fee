#include "qvEngine/records/SPositionInfo.h"

#include <algorithm>
#include <cinttypes>
#include <limits>

#include "CheckedMath.h"
#include "MarketFacts.h"
#include "qvEngine/Log.h"
#include "qvEngine/records/PriceMath.h"

namespace qvEngine {

namespace {

// Cents of `volume` lots of `amount` price units each (a price, or a price move).
int64_t LotsInCents(int decimals, int64_t amount, int64_t multiplier, uint32_t volume) {
    return checked::Mul(ToCents(decimals, checked::Mul(amount, multiplier)), volume);
}

// One lot's floating gain in cents, step by step: each step saturates on its own.
int64_t LotGain(bool isShort,
                int64_t lastPrice,
                const SPositionInfo::Detail& lot,
                int64_t multiplier,
                int decimals) {
    const int64_t move =
        isShort ? checked::Sub(lot.Price, lastPrice) : checked::Sub(lastPrice, lot.Price);
    return LotsInCents(decimals, move, multiplier, lot.Volume);
}

// LotGain, logged when the lot's gain left the int64 range and stopped at its limit, as every
// other saturated amount is.
int64_t CheckedLotGain(bool isShort,
                       int64_t lastPrice,
                       const SPositionInfo::Detail& lot,
                       int64_t multiplier,
                       int decimals) {
    const int64_t cents = LotGain(isShort, lastPrice, lot, multiplier, decimals);
    if (cents == std::numeric_limits<int64_t>::max() ||
        cents == std::numeric_limits<int64_t>::min()) {
        CLog::instance()->Error("[Money] [金额溢出: 持仓盈亏 合约:%s 开仓价:%" PRId64
                                " 最新价:%" PRId64 " 手数:%u]",
                                lot.ContractNo.c_str(), lot.Price, lastPrice, lot.Volume);
    }
    return cents;
}

// sum + cents, stopping at the int64 limit with a log line.
int64_t AddLotGain(int64_t sum, int64_t cents) {
    int64_t out;
    if (__builtin_expect(__builtin_add_overflow(sum, cents, &out), false)) {
        CLog::instance()->Error("[Money] [金额溢出: 持仓盈亏合计, %" PRId64 " + %" PRId64 "]", sum,
                                cents);
        return checked::Saturate(cents < 0);
    }
    return out;
}

// The lots' floating gains and margins, summed with saturation. With at most two decimals a price
// amount becomes cents by a plain factor, so a lot whose move, scaled amount and volume product
// all fit 64 bits takes three plain operations: the saturating steps give the same result there,
// and they are taken only for a lot where one of them overflows.
template <bool kShort>
int64_t SumLotGains(const std::vector<SPositionInfo::Detail>& lots,
                    int64_t lastPrice,
                    int multiplier,
                    int decimals,
                    int64_t& margin) {
    // Summed in locals: the caller's margin may alias a lot's field as far as the compiler knows.
    int64_t gain = 0;
    int64_t margins = 0;
    const int64_t centsFactor = decimals == 0 ? 100 : decimals == 1 ? 10 : decimals == 2 ? 1 : 0;
    if (centsFactor == 0) {
        for (const SPositionInfo::Detail& lot : lots) {
            margins = checked::Add(margins, lot.Margin);
            gain = AddLotGain(gain, CheckedLotGain(kShort, lastPrice, lot, multiplier, decimals));
        }
        margin = margins;
        return gain;
    }
    // Fits: an int times at most 100. When move * scale fits, so does move * multiplier, so the
    // plain product equals the two saturating steps.
    const int64_t scale = static_cast<int64_t>(multiplier) * centsFactor;
    for (const SPositionInfo::Detail& lot : lots) {
        margins = checked::Add(margins, lot.Margin);
        int64_t move;
        int64_t cents;
        const bool overflow =
            (kShort ? __builtin_sub_overflow(lot.Price, lastPrice, &move)
                    : __builtin_sub_overflow(lastPrice, lot.Price, &move)) ||
            __builtin_mul_overflow(move, scale, &cents) ||
            __builtin_mul_overflow(cents, static_cast<int64_t>(lot.Volume), &cents);
        if (__builtin_expect(overflow, false)) {
            cents = CheckedLotGain(kShort, lastPrice, lot, multiplier, decimals);
        }
        gain = AddLotGain(gain, cents);
    }
    margin = margins;
    return gain;
}

}  // namespace

SPositionInfo::~SPositionInfo() = default;

void SPositionInfo::Open(const Detail& lot) {
    Details.push_back(lot);
}

void SPositionInfo::Close(const std::vector<CContract>& contracts,
                          int64_t price,
                          int& volume,
                          int64_t& margin,
                          int64_t& commission,
                          int64_t& gain) {
    volume = 0;
    margin = 0;
    commission = 0;
    gain = 0;
    if (contracts.empty()) {
        return;
    }
    // The instrument's own facts: a closing fill always names a known instrument.
    const int64_t multiplier = market::ExchangeUnit(Pos.InstrumentId);
    const int decimals = market::PriceDotCount(Pos.InstrumentId);
    int64_t closed = 0;
    for (const CContract& contract : contracts) {
        closed += contract.Volume;
        auto lot = std::find_if(Details.begin(), Details.end(), [&](const Detail& d) {
            return d.ContractNo == contract.ContractNo;
        });
        if (lot == Details.end()) {
            continue;
        }
        const uint32_t v = contract.Volume;
        const uint32_t old = lot->Volume;
        lot->Volume = v <= old ? old - v : 0;
        if (lot->FrozenVolume != 0) {
            lot->FrozenVolume = static_cast<int64_t>(v) <= lot->FrozenVolume
                                    ? lot->FrozenVolume - static_cast<int>(v)
                                    : 0;
        }

        int64_t move = 0;
        if (Pos.Direction == TD_BUY) {
            move = checked::Sub(price, lot->Price);
        } else if (Pos.Direction == TD_SELL) {
            move = checked::Sub(lot->Price, price);
        }
        gain = checked::Add(gain, LotsInCents(decimals, move, multiplier, v));

        if (lot->Volume > 0) {
            // v < old here: the share is a whole number of cents per lot times the lots closed,
            // so what is released and what stays add up to what the lot held.
            const int64_t share = lot->Margin / old * v;
            const int64_t cshare = lot->Commission / old * v;
            lot->Margin -= share;
            lot->Commission -= cshare;
            margin = checked::Add(margin, share);
            commission = checked::Add(commission, cshare);
        } else {
            margin = checked::Add(margin, lot->Margin);
            commission = checked::Add(commission, lot->Commission);
            Details.erase(lot);
        }
    }
    volume = static_cast<int>(std::min<int64_t>(closed, std::numeric_limits<int>::max()));
}

uint32_t SPositionInfo::Volume() const {
    uint64_t total = 0;
    for (const Detail& lot : Details) {
        total += lot.Volume;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(total, std::numeric_limits<uint32_t>::max()));
}

double SPositionInfo::Cost() const {
    // 128-bit sums: a price times a volume may not fit 64 bits, the average always does.
    __int128 amount = 0;
    uint64_t volume = 0;
    for (const Detail& lot : Details) {
        amount += static_cast<__int128>(lot.Price) * lot.Volume;
        volume += lot.Volume;
    }
    return volume == 0 ? 0.0 : static_cast<double>(amount) / static_cast<double>(volume);
}

int64_t SPositionInfo::Margin() const {
    int64_t total = 0;
    for (const Detail& lot : Details) {
        total = checked::Add(total, lot.Margin);
    }
    return total;
}

int64_t SPositionInfo::Commission() const {
    int64_t total = 0;
    for (const Detail& lot : Details) {
        total = checked::Add(total, lot.Commission);
    }
    return total;
}

int64_t SPositionInfo::GrossGain(int64_t lastPrice) {
    int64_t margin = 0;
    return GrossGain(lastPrice, market::ExchangeUnit(Pos.InstrumentId),
                     market::PriceDotCount(Pos.InstrumentId, ProductCode), margin);
}

int64_t SPositionInfo::GrossGain(int64_t lastPrice, int multiplier, int decimals, int64_t& margin) {
    LastPrice = lastPrice;
    if (lastPrice <= 0) {
        // No price: every move is 0, so is every lot's gain.
        GrossGainValue = 0;
        margin = Margin();
        return 0;
    }
    GrossGainValue = Pos.Direction != TD_SELL  // any direction but short counts as long
                         ? SumLotGains<false>(Details, lastPrice, multiplier, decimals, margin)
                         : SumLotGains<true>(Details, lastPrice, multiplier, decimals, margin);
    return GrossGainValue;
}

int64_t SPositionInfo::GrossCost() const {
    const int64_t multiplier = market::ExchangeUnit(Pos.InstrumentId);
    const int decimals = market::PriceDotCount(Pos.InstrumentId, ProductCode);
    int64_t total = 0;
    for (const Detail& lot : Details) {
        total = checked::Add(total, LotsInCents(decimals, lot.Price, multiplier, lot.Volume));
    }
    return total;
}

}  // namespace qvEngine
