// A user query's answer (4001) of 20 strategies read into the strategy node's cache: the user's
// cached strategies removed, the answer's decoded and cached, the observers told. Measured with
// 40,000 strategies of other users cached beside them, and, as the baseline in the same run, with
// none. The goal is within 2x of the baseline: removing a user's strategies goes through the index
// by account and never walks the other users' records.
#include <benchmark/benchmark.h>

#include <string>

#include "FakeMarketNode.h"
#include "StrategyCommands.h"
#include "StrategyImpl.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvStrategy/StrategyParams.h"
#include "qvTime/CServerTime.h"

namespace {

constexpr int kUser = 7;
constexpr int kAnswered = 20;

// A time strategy and a stop-loss on rb2410 in turn, sids from 1,000,000 on.
Json::Value Answer() {
    std::string items;
    for (int i = 0; i < kAnswered; ++i) {
        const std::string descriptor = "{\"uid\":" + std::to_string(kUser) +
                                       ",\"usr_def\":1,\"enable\":1,\"visible\":1,"
                                       "\"editable\":1,\"sid\":[0]}";
        const std::string rule =
            i % 2 == 0 ? R"([{"enable":1,"comp_a":"time","comp_b":54000,"comp_params":[],)"
                         R"("params":[],"action":0,"trigger":1}])"
                       : "[]";
        items += (i != 0 ? "," : "") + std::string("[") + std::to_string(1000000 + i) + "," +
                 descriptor + "," + rule + "]";
    }
    Json::Value answer;
    if (!qvEngine::JsonText::Parse("[4001,\"x\",[10000,[" + items + "]]]", &answer)) {
        std::abort();
    }
    return answer;
}

void BM_UserQueryAnswer(benchmark::State& state) {
    qvCore core;
    FakeMarketNode market;
    market.AddInstrument("rb2410", {.ExchangeId = "SHFE", .Currency = 0, .Decimals = 0});
    CServerTime time([] { return uint64_t{1000}; });
    time.SetServerTime(1717416000);
    StrategyImpl node;
    core.AddNode(NODE_MARKET, &market);
    core.AddNode(NODE_TIME, &time);
    core.AddNode(NODE_STRATEGY, &node);
    // Other users' strategies, ten per user.
    const int others = static_cast<int>(state.range(0));
    for (int i = 0; i < others; ++i) {
        qvEngine::RefPtr<qvEngine::SStrategyInfo> info = new qvEngine::SStrategyInfo;
        info->Sid = i + 1;
        info->Uid = 100 + i / 10;
        info->Type = qvEngine::ST_TIME;
        info->Param = new qvEngine::TimeStrategyParam;
        node.SetStrategy(info.get());
    }
    const Json::Value answer = Answer();
    for (auto _ : state) {
        qvEngine::RefPtr<strategy::CQryUsrStrategyCmd> command =
            new strategy::CQryUsrStrategyCmd(kUser, nullptr);
        Json::Value copy = answer;
        command->ProcessFeedback(copy);
    }
    if (node.GetStrategies(kUser).size() != kAnswered ||
        node.CachedCount() != static_cast<size_t>(others + kAnswered)) {
        state.SkipWithError("the cache is not as expected");
    }
    state.counters["cached"] = static_cast<double>(node.CachedCount());
    core.RemoveNode(&node);
    core.RemoveNode(&time);
    core.RemoveNode(&market);
    hostLib::CParallelCommunicate::Release();
}
BENCHMARK(BM_UserQueryAnswer)->Arg(0)->Arg(40000);

}  // namespace

BENCHMARK_MAIN();
