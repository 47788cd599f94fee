// The trader node's stores under load.
//
// BM_PushRound: one round of pushes through the return processor with the user's stores holding N
// orders and N fills: a new order's return, a repeated fill (found by its contract number and
// dropped) and the order's cancellation, which takes it out again, so that every round starts
// alike. The goal: with 100,000 stored orders and fills a round costs within 1.5x of a round with
// 100 (BM_PushRound/100 is the baseline of BM_PushRound/100000, measured in the same run).
//
// BM_LoadPositions: a detailed position answer of 50,000 lots parsed and read into positions, lot
// commission included. The goal: within 1.5x of BM_ParsePositions, the bare parse of the same text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ScratchRoot.h"
#include "TradingMarket.h"
#include "queries/PositionQueryCmds.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"
#include "returns/OrderProcessor.h"

namespace {

constexpr int kUser = 880001;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

struct World {
    qvbench::ScratchRoot root;  // the order log writes below it
    qvCore core;
    FakeMarketNode market;
    qvTraderImpl node;
    qvEngine::RefPtr<qvtrader::COrderProcessor> processor = new qvtrader::COrderProcessor;

    World() {
        AddTradingInstruments(market);
        core.AddNode(NODE_MARKET, &market);
        core.AddNode(NODE_TRADER, &node);
    }
    ~World() {
        core.RemoveNode(&node);
        core.RemoveNode(&market);
    }
};

// Made on first use; main frees it once the benchmarks ran, so that its scratch root (with the
// order log of every round) is removed.
std::unique_ptr<World>& WorldHolder() {
    static std::unique_ptr<World> world;
    return world;
}

World& TheWorld() {
    std::unique_ptr<World>& world = WorldHolder();
    if (!world) {
        world = std::make_unique<World>();
    }
    return *world;
}

void Seed(qvTraderImpl& node, int count) {
    node.GetSubmitInfosMap().clear();
    node.GetTradedInfosMap().clear();
    for (int i = 0; i < count; ++i) {
        qvEngine::RefPtr<qvEngine::SSubmitInfo> order = new qvEngine::SSubmitInfo;
        order->Initiator = kUser;
        order->RequestId = "S" + std::to_string(i);
        order->Id = std::to_string(100000 + i);
        order->Pos = qvEngine::SPos("rb2410", 1, 0, 1);
        order->OffsetFlag = qvEngine::OP_OPEN;
        order->OrderStatus = qvEngine::OS_PENDING;
        order->VolTotalOriginal = 1;
        order->VolRemain = 1;
        node.GetSubmitInfos(kUser).Add(order.get());
        qvEngine::RefPtr<qvEngine::STradedInfo> fill = new qvEngine::STradedInfo;
        fill->ContractNo = "T" + std::to_string(i);
        fill->Pos = order->Pos;
        fill->Volume = 1;
        node.GetTradedInfos(kUser).Add(fill.get());
    }
}

Json::Value Push(int code, const std::string& members) {
    Json::Value body;
    Check(qvEngine::JsonText::Parse(
        R"({"initiator":880001,"hedge_flag":1,"pos_type":2,"timestamp":1700000000,)" + members +
            "}",
        &body));
    Json::Value push(Json::arrayValue);
    push.append(code);
    push.append(body);
    return push;
}

void BM_PushRound(benchmark::State& state) {
    World& world = TheWorld();
    const int count = static_cast<int>(state.range(0));
    Seed(world.node, count);
    const std::string order =
        R"("request_id":"NEW","id":777,"offset_flag":1,"instrument_id":"rb2410","direction":1,)"
        R"("price":3500,"vol_total_original":2,)";
    const Json::Value accepted = Push(3003, order + R"("order_status":2,"vol_traded":0)");
    // The middle fill of the store again: found and dropped.
    const Json::Value repeated =
        Push(3000, R"("request_id":"NEW","order_id":777,"offset_flag":1,"instrument_id":"rb2410",)"
                   R"("direction":1,"price":3500,"vol_total_original":2,"vol_traded":1,)"
                   R"("order_status":4,"margin":1000,"commission":10,"contract_no":"T)" +
                       std::to_string(count / 2) + "\"");
    const Json::Value cancelled = Push(3003, order + R"("order_status":6,"vol_traded":0)");
    for (auto _ : state) {
        Json::Value a = accepted;
        Json::Value b = repeated;
        Json::Value c = cancelled;
        world.processor->ProcessFeedback(a);
        world.processor->ProcessFeedback(b);
        world.processor->ProcessFeedback(c);
    }
    // Every round left the stores as they were.
    Check(world.node.GetSubmitInfos(kUser).GetCount() == count);
    Check(world.node.GetTradedInfos(kUser).GetCount() == count);
    Check(world.node.FindSubmitInfo(kUser, "NEW") == nullptr);
}
BENCHMARK(BM_PushRound)->Arg(100)->Arg(100000);

// A 2195 answer of 50,000 lots over twelve positions.
const std::string& PositionAnswer() {
    static const std::string* text = [] {
        auto* answer = new std::string(R"([2195,0,[10000,[)");
        const char* instruments[] = {"rb2410", "m2409", "if2406"};
        for (int i = 0; i < 50000; ++i) {
            if (i != 0) {
                *answer += ',';
            }
            const std::string n = std::to_string(i);
            *answer += R"({"instrument_id":")" + std::string(instruments[i % 3]) +
                       R"(","direction":)" + std::to_string(i / 3 % 2) + R"(,"type":)" +
                       std::to_string(i / 6 % 2 + 1) + R"(,"vorh":1,"product_code":"rb",)" +
                       R"("contract_no":"C)" + n + R"(","order_id":)" + n +
                       R"(,"price":3500,"volume":2,"frozen_volume":0,"margin":1234.5,)" +
                       R"("created_at":17000)" + n + R"(,"initiator_id":5,"dec_in_price":0})";
        }
        *answer += "]]]";
        return answer;
    }();
    return *text;
}

void BM_ParsePositions(benchmark::State& state) {
    const std::string& text = PositionAnswer();
    for (auto _ : state) {
        Json::Value answer;
        Check(qvEngine::JsonText::Parse(text, &answer));
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ParsePositions)->Unit(benchmark::kMillisecond);

void BM_LoadPositions(benchmark::State& state) {
    TheWorld();  // the market node for the instruments' facts
    const std::string& text = PositionAnswer();
    int lots = 0;
    for (auto _ : state) {
        Json::Value answer;
        Check(qvEngine::JsonText::Parse(text, &answer));
        qvEngine::PositionInfos positions;
        qvtrader::ReadDetailedPositions(qvtrader::AnswerData(answer), kUser, positions);
        lots = 0;
        for (int i = 0; i < positions.GetCount(); ++i) {
            lots += static_cast<int>(positions.GetAt(i)->Details.size());
        }
        benchmark::DoNotOptimize(positions);
    }
    Check(lots == 50000);
}
BENCHMARK(BM_LoadPositions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    WorldHolder().reset();
    return 0;
}
