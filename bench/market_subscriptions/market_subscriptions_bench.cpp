// The keeper of quote subscriptions and the tick step.
//
// BM_OneInstrumentChange: one requester swaps one of its 200 instruments (a whole-set replacement,
// as SubSpecMarket sends it), with 1 and with 50 requesters of 200 instruments each holding their
// sets. The keeper counts the requesters of each instrument, so the change costs the size of the
// requester's own sets; the goal is 50 requesters within 2x of 1. BM_UnionRebuild is the reference
// of rebuilding the union of all sets before and after the change, with the same requesters.
//
// BM_TickStep: 100 ticks of 100 subscribed instruments applied through the keeper's tick step
// (MSG_MARKET_TICK: the data lock, ApplyMarketInfos, CalcUserCapital of the logged-in user read
// from the network node, NotifyRealTimeMarkets), against BM_DirectTickCalls: the same market-node
// and trader-node calls made directly. Goal: within 1.2x.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeNetworkNode.h"
#include "MarketNode.h"
#include "hostLib/Currency.h"
#include "market/RTMarketStub.h"
#include "qvEngine/ManualLoopClock.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"

namespace {

using qvEngine::RefPtr;

constexpr int kUser = 7;
constexpr int kSetSize = 200;
constexpr int kInstruments = 100;

class BenchManager : public qvEngine::MessageMgr {
public:
    explicit BenchManager(qvEngine::EventLoop& loop) : MessageMgr(loop) {}
    ~BenchManager() override = default;
};

std::set<std::string> SetOf(int requester) {
    std::set<std::string> ids;
    for (int i = 0; i < kSetSize; ++i) {
        // Neighbouring requesters share half of their instruments.
        ids.insert("i" + std::to_string(requester * kSetSize / 2 + i));
    }
    return ids;
}

// The requesters' sets, and requester 0's set with one instrument swapped.
struct Requesters {
    std::vector<std::set<std::string>> sets;
    std::set<std::string> changed;
    explicit Requesters(int count) {
        for (int r = 0; r < count; ++r) {
            sets.push_back(SetOf(r));
        }
        changed = sets[0];
        changed.erase(changed.begin());
        changed.insert("new");
    }
};

void BM_OneInstrumentChange(benchmark::State& state) {
    qvEngine::ManualLoopClock clock;
    qvEngine::EventLoop loop(&clock);
    BenchManager manager(loop);
    const Requesters requesters(static_cast<int>(state.range(0)));
    tradeKit::RTMarketStub stub(&manager);
    for (size_t r = 0; r < requesters.sets.size(); ++r) {
        stub.Subscribe(static_cast<int>(r), requesters.sets[r]);
    }
    bool swapped = false;
    for (auto _ : state) {
        stub.Subscribe(0, swapped ? requesters.sets[0] : requesters.changed);
        swapped = !swapped;
        benchmark::DoNotOptimize(stub.PendingSubscribe().size());
    }
}
BENCHMARK(BM_OneInstrumentChange)->Arg(1)->Arg(50);

void BM_UnionRebuild(benchmark::State& state) {
    const Requesters requesters(static_cast<int>(state.range(0)));
    std::vector<std::set<std::string>> sets = requesters.sets;
    auto unionOf = [&] {
        std::set<std::string> all;
        for (const auto& ids : sets) {
            all.insert(ids.begin(), ids.end());
        }
        return all;
    };
    bool swapped = false;
    for (auto _ : state) {
        const std::set<std::string> before = unionOf();
        sets[0] = swapped ? requesters.sets[0] : requesters.changed;
        swapped = !swapped;
        const std::set<std::string> after = unionOf();
        benchmark::DoNotOptimize(before.size() + after.size());
    }
}
BENCHMARK(BM_UnionRebuild)->Arg(1)->Arg(50);

// A logged-in user with 100 positions in 100 subscribed instruments, and 100 ticks of them.
struct Book {
    qvCore core;
    qvMarketImpl market;
    qvTraderImpl trader;
    FakeNetworkNode network;
    std::vector<RefPtr<SMarketInfo>> ticks;

    Book() {
        network.info.InvestorId = kUser;
        core.AddNode(NODE_NETWORK, &network);
        core.AddNode(NODE_MARKET, &market);
        core.AddNode(NODE_TRADER, &trader);
        const int cny = g_CurrencyServer2Local("CNY");
        for (int p = 0; p < kInstruments; ++p) {
            const std::string code = "c" + std::to_string(p);
            RefPtr<SInstrument> instrument = new SInstrument;
            instrument->code = code;
            instrument->Multiple = 10;
            instrument->volume_multiple = 10;
            instrument->Currency = cny;
            instrument->dec_in_price = 1;
            instrument->exchange_id = "SHFE";
            instrument->ExchangeNo = EXCHANGE_SHFE;
            instrument->product_code = "c";
            market.GetSubscribedInstruments()[code] = instrument;
            RefPtr<qvEngine::SPositionInfo> position = new qvEngine::SPositionInfo;
            position->Pos.InstrumentId = code;
            position->Pos.Direction = p % 2;
            qvEngine::SPositionInfo::Detail lot;
            lot.Price = 39000;
            lot.Volume = 2;
            lot.Margin = 1000;
            position->Open(lot);
            trader.GetPositionInfos(kUser).Add(position.get());
            RefPtr<SMarketInfo> tick = new SMarketInfo;
            tick->Code = code;
            tick->Type = MARKET_INFO_REALTIME;
            tick->LastPrice = 40000 + p;
            tick->Time = 1700000000 + p;
            ticks.push_back(tick);
        }
        for (int currency : {g_CurrencyServer2Local("BASE"), cny}) {
            trader.GetCapitalMap()[kUser].Capitals[currency] = new SCapitalParam;
        }
    }
    ~Book() {
        core.RemoveNode(&trader);
        core.RemoveNode(&market);
        core.RemoveNode(&network);
    }
};

void BM_TickStep(benchmark::State& state) {
    qvEngine::ManualLoopClock clock;
    qvEngine::EventLoop loop(&clock);
    BenchManager manager(loop);
    auto book = std::make_unique<Book>();
    tradeKit::RTMarketStub stub(&manager);
    for (auto _ : state) {
        book->market.AddMarketInfos(book->ticks);
        stub.OnMessage(MSG_MARKET_TICK, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * kInstruments);
}
BENCHMARK(BM_TickStep);

void BM_DirectTickCalls(benchmark::State& state) {
    auto book = std::make_unique<Book>();
    for (auto _ : state) {
        book->market.AddMarketInfos(book->ticks);
        book->market.Lock(-1);
        book->market.ApplyMarketInfos();
        book->trader.CalcUserCapital(kUser);
        book->market.NotifyRealTimeMarkets();
        book->market.Unlock();
    }
    state.SetItemsProcessed(state.iterations() * kInstruments);
}
BENCHMARK(BM_DirectTickCalls);

}  // namespace
