// The K-line bar store and series against the standard containers doing the same work in the same
// run:
// - bars pushed at the newer end (CBarStore::PushNewer against std::deque::push_front) and at the
//   older end (PushOlder against std::vector::push_back), 128 Ki to 1 Mi bars, with the fitted
//   complexity (the goal: linear, a million bars well under half a second);
// - live ticks merged into minute and day bars (CKLineData::OnTick) against a bare vector that
//   merges the same ticks into minute bars at its back; items_per_second is ticks per second;
// - one bar inserted in the middle of a 500,000-bar store (CBarStore::InsertAt and KMin::Add with
//   its search and day index) against std::vector::insert and std::deque::insert at the middle.
//
// The pushes run on memory the process already holds. Left to itself, glibc maps each block above
// its (moving) threshold afresh and unmaps it when freed, so every iteration of a store, whose two
// sides are arrays of up to 80 MB, paid a page fault per 4 KiB of bars it wrote, while the deque's
// 512-byte nodes came back from the heap warm: the store measured 34-37x the deque, and a plain
// vector run alone measured the same as the store. With mmap off and no trimming, every container
// reuses the heap it grew in the first iteration, and the figures compare the containers' work.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "kline/BarStore.h"
#include "kline/KLineData.h"
#include "kline/KMin.h"

namespace {

using market::CBarStore;
using market::KMin;

// Before any benchmark runs: large blocks from the heap, freed memory kept there, and the heap
// grown once to what the largest push holds at its peak (a side of 1.5 Mi bars while its 0.75 Mi
// predecessor is still being copied), so that no first iteration pays for growing it.
const bool kWarmHeap = [] {
    if (mallopt(M_MMAP_MAX, 0) != 1 || mallopt(M_TRIM_THRESHOLD, 1 << 30) != 1) {
        return false;
    }
    constexpr size_t kPeakBytes = size_t{256} << 20;
    char* block = static_cast<char*>(std::malloc(kPeakBytes));
    if (block == nullptr) {
        return false;
    }
    std::memset(block, 1, kPeakBytes);
    benchmark::DoNotOptimize(block);
    std::free(block);
    return true;
}();

SKLineBar Bar(int64_t i) {
    SKLineBar b;
    b.Time = i * 60;
    b.TradingDay = static_cast<uint32_t>(20000000 + i / 1440);
    b.Open = b.Close = b.High = b.Low = 3000 + (i % 17);
    b.Volume = 1 + (i % 5);
    return b;
}

void Counters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_StorePushNewer(benchmark::State& state) {
    for (auto _ : state) {
        CBarStore store;
        for (int64_t i = 0; i < state.range(0); ++i) {
            store.PushNewer(Bar(i));
        }
        benchmark::DoNotOptimize(store.At(store.FirstIndex())->Time);
    }
    Counters(state);
}

void BM_DequePushFront(benchmark::State& state) {
    for (auto _ : state) {
        std::deque<SKLineBar> bars;
        for (int64_t i = 0; i < state.range(0); ++i) {
            bars.push_front(Bar(i));
        }
        benchmark::DoNotOptimize(bars.front().Time);
    }
    Counters(state);
}

void BM_StorePushOlder(benchmark::State& state) {
    for (auto _ : state) {
        CBarStore store;
        for (int64_t i = 0; i < state.range(0); ++i) {
            store.PushOlder(Bar(-i));
        }
        benchmark::DoNotOptimize(store.At(store.LastIndex())->Time);
    }
    Counters(state);
}

void BM_VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<SKLineBar> bars;
        for (int64_t i = 0; i < state.range(0); ++i) {
            bars.push_back(Bar(-i));
        }
        benchmark::DoNotOptimize(bars.back().Time);
    }
    Counters(state);
}

// Minute bars as a page of history arrives: through KMin::Add with its time checks and day index.
void BM_KMinAddNewer(benchmark::State& state) {
    for (auto _ : state) {
        KMin kmin;
        for (int64_t i = 0; i < state.range(0); ++i) {
            kmin.Add(Bar(i), false);
        }
        benchmark::DoNotOptimize(kmin.Store().Size());
    }
    Counters(state);
}

constexpr int64_t kPushLow = 1 << 17;
constexpr int64_t kPushHigh = 1 << 20;

BENCHMARK(BM_StorePushNewer)->RangeMultiplier(2)->Range(kPushLow, kPushHigh)->Complexity();
BENCHMARK(BM_DequePushFront)->RangeMultiplier(2)->Range(kPushLow, kPushHigh)->Complexity();
BENCHMARK(BM_StorePushOlder)->RangeMultiplier(2)->Range(kPushLow, kPushHigh)->Complexity();
BENCHMARK(BM_VectorPushBack)->RangeMultiplier(2)->Range(kPushLow, kPushHigh)->Complexity();
BENCHMARK(BM_KMinAddNewer)->RangeMultiplier(2)->Range(kPushLow, kPushHigh)->Complexity();

// A trading day of traded ticks, a few per second, each with new volume.
constexpr int kTicks = 1 << 16;

std::vector<qvEngine::RefPtr<SMarketInfo>> Ticks() {
    std::vector<qvEngine::RefPtr<SMarketInfo>> ticks;
    uint32_t volume = 0;
    for (int i = 0; i < kTicks; ++i) {
        qvEngine::RefPtr<SMarketInfo> t = new SMarketInfo;
        t->Code = "rb2410";
        t->Type = MARKET_INFO_REALTIME;
        t->Time = 1709596800 + i / 3;  // three ticks a second: about 180 per minute bar
        t->TradingDay = 20240305;
        t->LastPrice = 3500 + (i * 7919) % 23;
        t->VolumeDelta = 1 + i % 4;
        volume += t->VolumeDelta;
        t->Volume = volume;
        t->TurnoverDelta = t->VolumeDelta * t->LastPrice * 10;
        t->Turnover = int64_t{volume} * 35000;
        t->OpenPrice = 3500;
        t->HighPrice = 3523;
        t->LowPrice = 3500;
        t->LevelCount = 5;
        ticks.push_back(t);
    }
    return ticks;
}

void BM_SeriesOnTick(benchmark::State& state) {
    const auto ticks = Ticks();
    for (auto _ : state) {
        market::CKLineData series(nullptr, {0, "rb2410"});
        for (const auto& t : ticks) {
            series.OnTick(t.get());
        }
        benchmark::DoNotOptimize(series.GetMinFirst());
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}

// The least a merge can do: the newest minute bar at the back of a vector, merged or appended.
void BM_VectorMergeAtBack(benchmark::State& state) {
    const auto ticks = Ticks();
    for (auto _ : state) {
        std::vector<SKLineBar> minutes;
        SKLineBar day;
        for (const auto& p : ticks) {
            const SMarketInfo& t = *p;
            if (t.Code != "rb2410" || t.VolumeDelta == 0) {
                continue;
            }
            const int64_t minute = t.Time / 60 * 60;
            if (!minutes.empty() && minutes.back().Time == minute) {
                SKLineBar& b = minutes.back();
                b.Close = t.LastPrice;
                b.High = std::max(b.High, t.LastPrice);
                b.Low = std::min(b.Low, t.LastPrice);
                b.Volume += t.VolumeDelta;
                b.Turnover += t.TurnoverDelta;
            } else {
                SKLineBar b;
                b.Time = minute;
                b.TradingDay = t.TradingDay;
                b.Open = b.Close = b.High = b.Low = t.LastPrice;
                b.Volume = t.VolumeDelta;
                b.Turnover = t.TurnoverDelta;
                minutes.push_back(b);
            }
            day.Time = t.Time;
            day.Close = t.LastPrice;
            day.Volume = t.Volume;
        }
        benchmark::DoNotOptimize(minutes.data());
        benchmark::DoNotOptimize(day);
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}

BENCHMARK(BM_SeriesOnTick);
BENCHMARK(BM_VectorMergeAtBack);

// 500,000 bars, two minutes apart, all on the newer side of the centre (the worst case: an
// insertion in the middle moves half of one side). Each iteration inserts one more bar between
// two stored ones, walking outwards from the middle.
constexpr int64_t kStored = 500'000;

void BM_StoreInsertMiddle(benchmark::State& state) {
    CBarStore store;
    for (int64_t i = 0; i < kStored; ++i) {
        store.PushNewer(Bar(2 * i));
    }
    for (auto _ : state) {
        const uint32_t middle = store.FirstIndex() + static_cast<uint32_t>(store.Size() / 2);
        benchmark::DoNotOptimize(store.InsertAt(middle, Bar(1)));
    }
}

void BM_KMinAddMiddle(benchmark::State& state) {
    KMin kmin;
    for (int64_t i = 0; i < kStored; ++i) {
        kmin.Add(Bar(2 * i), true);
    }
    int64_t k = 0;
    for (auto _ : state) {
        // Odd minutes next to the middle, alternately just above and just below it.
        const int64_t minute = kStored + 1 + ((k % 2 == 0) ? 2 * (k / 2) : -2 * (k / 2 + 1));
        ++k;
        benchmark::DoNotOptimize(kmin.Add(Bar(minute), true));
    }
}

void BM_VectorInsertMiddle(benchmark::State& state) {
    std::vector<SKLineBar> bars;
    for (int64_t i = 0; i < kStored; ++i) {
        bars.push_back(Bar(2 * i));
    }
    for (auto _ : state) {
        bars.insert(bars.begin() + static_cast<std::ptrdiff_t>(bars.size() / 2), Bar(1));
        benchmark::DoNotOptimize(bars.data());
    }
}

void BM_DequeInsertMiddle(benchmark::State& state) {
    std::deque<SKLineBar> bars;
    for (int64_t i = 0; i < kStored; ++i) {
        bars.push_back(Bar(2 * i));
    }
    for (auto _ : state) {
        bars.insert(bars.begin() + static_cast<std::ptrdiff_t>(bars.size() / 2), Bar(1));
        benchmark::DoNotOptimize(bars.back().Time);
    }
}

BENCHMARK(BM_StoreInsertMiddle);
BENCHMARK(BM_KMinAddMiddle);
BENCHMARK(BM_VectorInsertMiddle);
BENCHMARK(BM_DequeInsertMiddle);

}  // namespace
