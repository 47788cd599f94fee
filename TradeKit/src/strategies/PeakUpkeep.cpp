#include "strategies/PeakUpkeep.h"

#include <algorithm>

#include "qvEngine/market/MarketInfo.h"
#include "qvEngine/records/TradeEnums.h"
#include "qvEngine/records/WinlossStrategy.h"
#include "strategies/LegKinds.h"

namespace tradeKit {

namespace {

constexpr size_t kUsualInstruments = 64;

bool RaiseLeg(WinlossStrategy* leg, int direction, const SPriceRange& range, uint32_t now) {
    if (leg == nullptr || leg->Type != kTrailingLeg || leg->Triggered == 0 || leg->PeakPrice <= 0) {
        return false;
    }
    if (direction == qvEngine::TD_BUY && range.High > leg->PeakPrice) {
        leg->PeakPrice = range.High;
    } else if (direction == qvEngine::TD_SELL && range.Low < leg->PeakPrice) {
        leg->PeakPrice = range.Low;
    } else {
        return false;
    }
    leg->PeakTime = now;
    return true;
}

}  // namespace

PriceRanges BatchRanges(const std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) {
    PriceRanges ranges;
    ranges.reserve(kUsualInstruments);  // a batch seldom holds more: no rehash while it fills
    for (const qvEngine::RefPtr<SMarketInfo>& tick : ticks) {
        if (!tick || tick->Type != MARKET_INFO_REALTIME) {
            continue;
        }
        const auto [at, added] =
            ranges.try_emplace(tick->Code, SPriceRange{tick->LastPrice, tick->LastPrice});
        if (!added) {
            at->second.High = std::max(at->second.High, tick->LastPrice);
            at->second.Low = std::min(at->second.Low, tick->LastPrice);
        }
    }
    return ranges;
}

int RaisePeaks(const PriceRanges& ranges, std::list<PositionLegs>& entries, uint32_t now) {
    int moved = 0;
    if (ranges.empty()) {
        return moved;
    }
    for (PositionLegs& entry : entries) {
        const auto range = ranges.find(entry.Key.Pos.InstrumentId);
        if (range == ranges.end()) {
            continue;
        }
        const int direction = entry.Key.Pos.Direction;
        moved += RaiseLeg(entry.TakeProfit.get(), direction, range->second, now) ? 1 : 0;
        moved += RaiseLeg(entry.StopLoss.get(), direction, range->second, now) ? 1 : 0;
    }
    return moved;
}

}  // namespace tradeKit
