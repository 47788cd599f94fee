// The conversions that every getter of orders and positions runs, over a thousand records.
//
// BM_ToOrder: 1,000 orders converted (local creation-time text included) into reused records.
// Goal: within 3x of BM_CopySubmitInfos, a copy of the same 1,000 source records into reused
// records, and under 1 ms for the thousand.
// BM_ToPosition: 1,000 positions of three lots each, converted (a market-node question each).
// Goal: within 3x of BM_CopyPositionInfos, and under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "RecordConversions.h"
#include "TradingMarket.h"
#include "qvEngine/qvCore.h"

namespace {

using qvEngine::RefPtr;
using qvEngine::SPos;
using qvEngine::SPositionInfo;
using qvEngine::SSubmitInfo;

constexpr int kRecords = 1000;
const char* const kInstruments[] = {"rb2410", "m2409", "cl2412", "if2406"};

struct World {
    qvCore core;
    FakeMarketNode market;
    std::vector<RefPtr<SSubmitInfo>> orders;
    std::vector<RefPtr<SPositionInfo>> positions;

    World() {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        AddTradingInstruments(market);
        core.AddNode(NODE_MARKET, &market);
        for (int i = 0; i < kRecords; ++i) {
            const char* instrument = kInstruments[i % 4];
            RefPtr<SSubmitInfo> order = new SSubmitInfo;
            order->Initiator = 880001;
            order->RequestId = "7205" + std::to_string(100000 + i);
            order->Id = "G" + std::to_string(900000 + i);
            order->Pos = SPos(instrument, i % 2, i % 3 == 0 ? 1 : 0, 1);
            order->ProductId = instrument == std::string("cl2412") ? "cl" : "";
            order->OffsetFlag = 1 + i % 2;
            order->Price = 350000 + i;
            order->VolTotalOriginal = 3;
            order->VolRemain = 1;
            order->OrderStatus = 4;
            order->CreatedAt = 1700000000u + static_cast<uint32_t>(i) * 7;
            order->UpdatedAt = order->CreatedAt + 1;
            order->EntryOrderRef = i % 2 == 0 ? "" : "G" + std::to_string(800000 + i);
            orders.push_back(order);

            RefPtr<SPositionInfo> position = new SPositionInfo(order->Pos);
            position->FrozenVolume = 1;
            position->FirstOpenTime = 1699990000;
            position->OpenTime = 1699999000;
            for (int lot = 0; lot < 3; ++lot) {
                SPositionInfo::Detail detail;
                detail.OrderId = "G" + std::to_string(700000 + i * 3 + lot);
                detail.ContractNo = "C" + std::to_string(600000 + i * 3 + lot);
                detail.Price = 349000 + lot;
                detail.Volume = 1 + lot;
                detail.Margin = 120000;
                detail.Commission = 350;
                detail.CreatedAt = 1699990000 + lot;
                position->Details.push_back(detail);
            }
            positions.push_back(position);
        }
    }
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

void BM_CopySubmitInfos(benchmark::State& state) {
    World& world = TheWorld();
    std::vector<SSubmitInfo> copies(kRecords);
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            copies[i] = *world.orders[i];
        }
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CopySubmitInfos)->Unit(benchmark::kMicrosecond);

void BM_ToOrder(benchmark::State& state) {
    World& world = TheWorld();
    std::vector<tradeKit::Order> out(kRecords);
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            tradeKit::ToOrder(out[i], *world.orders[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ToOrder)->Unit(benchmark::kMicrosecond);

void BM_CopyPositionInfos(benchmark::State& state) {
    World& world = TheWorld();
    std::vector<SPositionInfo> copies(kRecords);
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            copies[i] = *world.positions[i];
        }
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CopyPositionInfos)->Unit(benchmark::kMicrosecond);

void BM_ToPosition(benchmark::State& state) {
    World& world = TheWorld();
    std::vector<tradeKit::Position> out(kRecords);
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            tradeKit::ToPosition(out[i], *world.positions[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ToPosition)->Unit(benchmark::kMicrosecond);

}  // namespace
