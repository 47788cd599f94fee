// The peak upkeep of trailing legs that runs on every tick batch, under the market node's lock.
//
// BM_PeakUpkeep: a batch of 1,000 ticks (real-time and recent, 20 instruments) and 100 triggered
// trailing legs (long and short) on those instruments: the batch's high and low per instrument,
// then every leg's peak raised or lowered.
// Goal: within 1.5x of BM_HighLowPass, one pass over the same ticks building each instrument's
// high and low in a map keyed by instrument (what any upkeep must read at least).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "qvEngine/market/MarketInfo.h"
#include "qvEngine/records/TradeEnums.h"
#include "qvEngine/records/WinlossStrategy.h"
#include "strategies/PeakUpkeep.h"

namespace {

using qvEngine::RefPtr;

constexpr int kTicks = 1000;
constexpr int kLegs = 100;
constexpr int kInstruments = 20;

std::string Instrument(int i) {
    return "rb24" + std::to_string(10 + i % kInstruments);
}

std::vector<RefPtr<SMarketInfo>> Ticks() {
    std::vector<RefPtr<SMarketInfo>> ticks;
    for (int i = 0; i < kTicks; ++i) {
        RefPtr<SMarketInfo> tick = new SMarketInfo;
        tick->Type = i % 10 == 0 ? MARKET_INFO_RECENT : MARKET_INFO_REALTIME;
        tick->Code = Instrument(i);
        tick->LastPrice = 3000000000LL + (i * 7919) % 2000;
        ticks.push_back(tick);
    }
    return ticks;
}

std::list<PositionLegs> Legs() {
    std::list<PositionLegs> entries;
    for (int i = 0; i < kLegs; ++i) {
        RefPtr<WinlossStrategy> leg = new WinlossStrategy;
        leg->Type = 1;
        leg->Triggered = 1;
        leg->PeakPrice = 3000001000LL;
        const int direction = i % 2 == 0 ? qvEngine::TD_BUY : qvEngine::TD_SELL;
        entries.push_back({{qvEngine::SPos(Instrument(i), direction), ""}, nullptr, leg});
    }
    return entries;
}

void BM_PeakUpkeep(benchmark::State& state) {
    const std::vector<RefPtr<SMarketInfo>> ticks = Ticks();
    std::list<PositionLegs> entries = Legs();
    for (auto _ : state) {
        for (PositionLegs& entry : entries) {
            entry.StopLoss->PeakPrice = 3000001000LL;  // every batch moves peaks again
        }
        const int moved = tradeKit::RaisePeaks(tradeKit::BatchRanges(ticks), entries, 1700000000);
        benchmark::DoNotOptimize(moved);
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_PeakUpkeep);

void BM_HighLowPass(benchmark::State& state) {
    const std::vector<RefPtr<SMarketInfo>> ticks = Ticks();
    std::list<PositionLegs> entries = Legs();
    for (auto _ : state) {
        for (PositionLegs& entry : entries) {
            entry.StopLoss->PeakPrice = 3000001000LL;  // the same reset as above
        }
        std::unordered_map<std::string, std::pair<int64_t, int64_t>> ranges;
        for (const RefPtr<SMarketInfo>& tick : ticks) {
            if (tick->Type != MARKET_INFO_REALTIME) {
                continue;
            }
            auto [at, added] = ranges.try_emplace(tick->Code, tick->LastPrice, tick->LastPrice);
            if (!added) {
                at->second.first = std::max(at->second.first, tick->LastPrice);
                at->second.second = std::min(at->second.second, tick->LastPrice);
            }
        }
        benchmark::DoNotOptimize(ranges);
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_HighLowPass);

}  // namespace
