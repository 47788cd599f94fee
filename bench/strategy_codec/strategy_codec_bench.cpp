// The strategy rule codec against jsoncpp on the same documents, in the same run.
//
// Decoding: the 1,000 items of a strategy query answer (every writable kind in turn, position
// kinds in both forms) read into fresh records, against parsing the answer's text. Goal: no
// slower than the parse, i.e. BM_DecodeQueryItems / BM_ParseQueryText <= 1.
//
// Encoding: one strategy (a conditional order with two legs, and a take-profit tied to an order,
// the largest rule set) written into its descriptor and rules, against writing the same JSON value
// as text. Goal: within 2x, i.e. BM_EncodeX / BM_WriteX <= 2.
#include <benchmark/benchmark.h>
#include <json/value.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qvEngine/json/JsonText.h"
#include "qvStrategy/StrategyCodec.h"

namespace {

using namespace qvEngine;

constexpr int kItems = 1000;

void Require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

WinlossStrategy* Leg(int type, int64_t mode, int64_t value) {
    WinlossStrategy* leg = new WinlossStrategy;
    leg->Type = type;
    leg->Mode = mode;
    leg->Value = value;
    leg->PriceSource = SExePrice(PK_CHASE, 2);
    return leg;
}

RefPtr<SStrategyInfo> Sample(int index) {
    static const int kinds[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const int type = kinds[index % std::size(kinds)];
    const bool longForm = (index / std::size(kinds)) % 2 == 1;
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    info->Uid = 880001;
    info->Type = type;
    const SPos pos("rb2410", index % 2 == 0 ? TD_BUY : TD_SELL);
    switch (type) {
        case 1: {
            auto* p = new TimeStrategyParam;
            p->Seconds = 54000;
            info->Param = p;
            break;
        }
        case 3:
        case 4: {
            auto* p = new WinLoseParam;
            p->Pos = pos;
            p->Mode = static_cast<uint32_t>(index % 3);
            p->Value = 3500 + index;
            p->Percent = 0.05;
            p->ExePrice = SExePrice(PK_LIMIT, 3490);
            p->LocalId = longForm ? "1234567890" : "";
            info->Param = p;
            break;
        }
        case 5: {
            auto* p = new EquityLoseParam;
            p->LoseRate = 0.1;
            info->Param = p;
            break;
        }
        case 6: {
            auto* p = new EquityTotalParam;
            p->LoseRate = 0.1;
            info->Param = p;
            break;
        }
        case 7:
        case 8: {
            auto* p = new TraceParam;
            p->Pos = pos;
            p->StartPoint = 30;
            p->PullbackPoint = 10;
            p->LocalId = longForm ? "1234567890" : "";
            info->Param = p;
            break;
        }
        case 9: {
            auto* p = new AdminLoseParam;
            p->LoseLimit = 200000;
            info->Param = p;
            break;
        }
        case 10:
        case 11: {
            auto* p = new SysTraceParam;
            p->StartPoint = 300;
            p->PullbackPoint = 150;
            info->Param = p;
            break;
        }
        case 12: {
            auto* p = new AbsEquityParam;
            p->MinFunds = 500000;
            info->Param = p;
            break;
        }
        case 13: {
            auto* p = new PrefillParam;
            p->LocalId = "880001000123";
            p->TriggerKind = PrefillParam::kByPrice;
            p->Compare = PrefillParam::kAbove;
            p->TriggerPrice = 3600;
            p->InstrumentId = "rb2410";
            p->OffsetFlag = 1;
            p->Volume = 2;
            p->TakeProfitLeg = Leg(1, 20, 10);
            p->StopLossLeg = Leg(0, 1, 30);
            info->Param = p;
            break;
        }
        case 14: {
            auto* p = new TraceprofitParam;
            p->StartProfit = 100000;
            p->PullbackProfit = 30000;
            p->Seconds = 53000;
            info->Param = p;
            break;
        }
        default: {
            auto* p = new EntryLimtParam;
            p->Count = 5;
            info->Param = p;
            break;
        }
    }
    return info;
}

// [descriptor, rules] of a sample.
Json::Value Encoded(SStrategyInfo& info) {
    Json::Value body(Json::arrayValue);
    std::string why;
    Require(EncodeStrategy(EStrategyRequest::kCreate, info, body[0], body[1], why) ==
            EEncodeStrategy::kOk);
    return body;
}

// The answer's data: [[sid, descriptor, rules] x 1,000].
const std::string& AnswerText() {
    static const std::string text = [] {
        Json::Value items(Json::arrayValue);
        for (int i = 0; i < kItems; ++i) {
            RefPtr<SStrategyInfo> info = Sample(i);
            Json::Value body = Encoded(*info);
            Json::Value item(Json::arrayValue);
            item.append(1000 + i);
            item.append(body[0]);
            item.append(body[1]);
            items.append(item);
        }
        return JsonText::Write(items);
    }();
    return text;
}

void BM_ParseQueryText(benchmark::State& state) {
    const std::string& text = AnswerText();
    for (auto _ : state) {
        Json::Value answer;
        Require(JsonText::Parse(text, &answer));
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ParseQueryText);

void BM_DecodeQueryItems(benchmark::State& state) {
    Json::Value answer;
    Require(JsonText::Parse(AnswerText(), &answer));
    for (auto _ : state) {
        for (const Json::Value& item : answer) {
            RefPtr<SStrategyInfo> info = new SStrategyInfo;
            DecodeStrategyItem(item, *info);
            benchmark::DoNotOptimize(info->Param.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DecodeQueryItems);

// Index 11 is the conditional order with two legs, 15 a take-profit tied to an order.
void BM_EncodeStrategy(benchmark::State& state) {
    RefPtr<SStrategyInfo> info = Sample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Json::Value descriptor;
        Json::Value rules;
        std::string why;
        benchmark::DoNotOptimize(
            EncodeStrategy(EStrategyRequest::kCreate, *info, descriptor, rules, why));
        benchmark::DoNotOptimize(rules);
    }
}
BENCHMARK(BM_EncodeStrategy)->Arg(11)->Arg(15);

void BM_WriteSameJson(benchmark::State& state) {
    RefPtr<SStrategyInfo> info = Sample(static_cast<int>(state.range(0)));
    const Json::Value body = Encoded(*info);
    for (auto _ : state) {
        std::string text;
        benchmark::DoNotOptimize(JsonText::Write(body, &text));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteSameJson)->Arg(11)->Arg(15);

// The floor of any encoder that builds a jsoncpp value: a deep copy of the same value, destroyed
// each round as the encoder's output is.
void BM_CopySameJson(benchmark::State& state) {
    RefPtr<SStrategyInfo> info = Sample(static_cast<int>(state.range(0)));
    const Json::Value body = Encoded(*info);
    for (auto _ : state) {
        Json::Value descriptor = body[0];
        Json::Value rules = body[1];
        benchmark::DoNotOptimize(rules);
    }
}
BENCHMARK(BM_CopySameJson)->Arg(11)->Arg(15);

}  // namespace
