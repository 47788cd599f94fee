// The market node's quote entry, one record per call, as the real-time link calls it: 5,000
// instruments known, quotes of 1,000 of them in turn, each with a rising cumulative volume (so
// every tick is stored with its deltas), the pending list taken every 1,024 ticks. Measured with
// the market log line and without it (the market log disabled), against the baseline of a memcpy of
// the same record and one hash look-up of its instrument number, in the same run.
// items_per_second is ticks per second. Goals: at least 1,000,000 ticks/s with the log line (its
// lines are written a burst at a time), the entry without it within 5x of the baseline, and the
// instrument-number index as fast for numbers 4,096 apart as for consecutive ones (within 2x).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "MarketNode.h"
#include "QuoteBytes.h"
#include "quotes/InstrumentIndex.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"

namespace {

constexpr int kInstruments = 5000;
constexpr int kQuoted = 1000;
constexpr size_t kVolumeOffset = 56;
constexpr int kBatch = 1024;

// The logs go to a scratch folder, removed at the end of the run.
struct SScratchLogs {
    SScratchLogs() {
        char templ[] = "/tmp/qv_quote_bench_XXXXXX";
        path = mkdtemp(templ) ? templ : "/tmp";
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~SScratchLogs() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

SScratchLogs& Logs() {
    static SScratchLogs logs;
    return logs;
}

struct SFeed {
    SFeed() {
        InstrumentMap all;
        for (int id = 1; id <= kInstruments; ++id) {
            qvEngine::RefPtr<SInstrument> in = new SInstrument;
            in->id = id;
            in->product_code = "rb";
            const std::string code = "rb" + std::to_string(100000 + id);
            all[code] = in;
            names[id] = code;
        }
        node.ReplaceInstruments(false, std::move(all));
        for (int k = 0; k < kQuoted; ++k) {
            market::test::SQuoteSpec q;
            q.InstrumentNo = static_cast<uint32_t>(1 + (k * 7919) % kInstruments);
            q.LevelCount = 5;
            q.Levels.assign(5, {3499, 10, 3501, 20});
            records.push_back(market::test::QuoteBytes(q));
        }
    }
    // The next record in turn, its cumulative volume raised once per round.
    std::string& Next() {
        std::string& record = records[next];
        next = next + 1 == records.size() ? 0 : next + 1;
        volume += next == 0 ? 1 : 0;
        const uint32_t cumulative = volume * 10 + 1;
        std::memcpy(record.data() + kVolumeOffset, &cumulative, sizeof cumulative);
        return record;
    }

    qvMarketImpl node;
    std::unordered_map<uint32_t, std::string> names;
    std::vector<std::string> records;
    DecoderState bases;
    size_t next = 0;
    uint32_t volume = 0;
};

void RunDecoder(benchmark::State& state, bool withLog) {
    Logs();
    qvEngine::CMarketLog* log = qvEngine::CMarketLog::instance();
    withLog ? log->Enable() : log->Disable();
    SFeed feed;
    int64_t ticks = 0;
    for (auto _ : state) {
        std::string& record = feed.Next();
        feed.node.OnRealMarketData(record.data(), static_cast<int>(record.size()), feed.bases);
        if (++ticks % kBatch == 0) {
            feed.node.Lock(-1);
            feed.node.NotifyRealTimeMarkets();
            feed.node.Unlock();
            qvEngine::MainLoop().RunReady();
        }
    }
    state.SetItemsProcessed(state.iterations());
    log->Enable();
}

void BM_QuoteEntryWithoutLogLine(benchmark::State& state) {
    RunDecoder(state, false);
}
BENCHMARK(BM_QuoteEntryWithoutLogLine);

void BM_QuoteEntryWithLogLine(benchmark::State& state) {
    RunDecoder(state, true);
}
BENCHMARK(BM_QuoteEntryWithLogLine);

void BM_BaselineCopyAndHashLookup(benchmark::State& state) {
    SFeed feed;
    char copy[82 + 5 * 16];
    for (auto _ : state) {
        std::string& record = feed.Next();
        benchmark::DoNotOptimize(record.data());
        std::memcpy(copy, record.data(), record.size());
        benchmark::ClobberMemory();
        uint32_t id;
        std::memcpy(&id, copy + 24, sizeof id);
        auto it = feed.names.find(id);
        benchmark::DoNotOptimize(it);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineCopyAndHashLookup);

// For scale: the walk over every instrument that finding a number by scanning costs.
void BM_ScanForInstrumentNumber(benchmark::State& state) {
    SFeed feed;
    size_t next = 0;
    for (auto _ : state) {
        uint32_t id;
        std::memcpy(&id, feed.records[next].data() + 24, sizeof id);
        next = next + 1 == feed.records.size() ? 0 : next + 1;
        const std::string* found = nullptr;
        for (const auto& [code, in] : feed.node.GetInstruments()) {
            if (in && in->id == static_cast<int>(id)) {
                found = &code;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanForInstrumentNumber);

// The instrument-number index alone: 5,000 instruments numbered 1, 2, 3 ... against numbers 4,096
// apart (a server that numbers by exchange or block). Goal: strided within 2x of consecutive.
void RunIndexLookup(benchmark::State& state, uint32_t stride) {
    InstrumentMap all;
    InstrumentMap none;
    std::vector<int> ids;
    for (int k = 0; k < kInstruments; ++k) {
        qvEngine::RefPtr<SInstrument> in = new SInstrument;
        in->id = static_cast<int>(1 + static_cast<uint32_t>(k) * stride);
        ids.push_back(in->id);
        all["rb" + std::to_string(100000 + k)] = in;
    }
    market::CInstrumentIndex index(none, all);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.Find(ids[next]));
        next = (next + 7919) % ids.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_IndexLookupConsecutive(benchmark::State& state) {
    RunIndexLookup(state, 1);
}
BENCHMARK(BM_IndexLookupConsecutive);

void BM_IndexLookupStrided4096(benchmark::State& state) {
    RunIndexLookup(state, 4096);
}
BENCHMARK(BM_IndexLookupStrided4096);

}  // namespace
