// Cost of the local capital computation of one user (CalcUserCapital: each position's floating
// profit at its last price from the market node, the sums per currency, the base-currency total
// with the exchange rates and the recomputed capital records), on 100 one-lot positions and on
// 100 positions holding 1,000 to 100,000 lots in all, with the market node of the product (its
// instrument maps, its lower-case copy of a code for the price decimals), against the baseline of a
// plain multiply-add over the same lots in the same memory (the last prices looked up once per
// position beforehand, every lot's move times multiplier times volume summed). Both walk the
// same records, so the ratio is the cost of the computation's lookups, its checked arithmetic
// and its rounding.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "MarketNode.h"
#include "hostLib/Currency.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"

namespace {

using qvEngine::RefPtr;
using qvEngine::SPositionInfo;

constexpr int kUser = 7;
constexpr int kPositions = 100;

struct SBook {
    qvCore core;
    qvMarketImpl market;  // the product's market node, its instruments as a log-in leaves them
    qvTraderImpl node;

    explicit SBook(int lots) {
        core.AddNode(NODE_MARKET, &market);
        core.AddNode(NODE_TRADER, &node);
        const int cny = g_CurrencyServer2Local("CNY");
        const int usd = g_CurrencyServer2Local("USD");
        for (int p = 0; p < kPositions; ++p) {
            const std::string code = "c" + std::to_string(p);
            qvEngine::RefPtr<SInstrument> instrument = new SInstrument;
            instrument->code = code;
            instrument->Multiple = 10 + p;
            instrument->volume_multiple = 10 + p;
            instrument->Currency = p % 4 == 0 ? usd : cny;
            instrument->dec_in_price = 1;
            instrument->exchange_id = "SHFE";
            instrument->ExchangeNo = EXCHANGE_SHFE;
            instrument->product_code = "c";
            instrument->LastTick = new SMarketInfo;
            instrument->LastTick->LastPrice = 40000 + p;
            market.GetSubscribedInstruments()[code] = instrument;
            RefPtr<SPositionInfo> position = new SPositionInfo;
            position->Pos.InstrumentId = code;
            position->Pos.Direction = p % 2;
            for (int l = 0; l < lots / kPositions; ++l) {
                SPositionInfo::Detail lot;
                lot.Price = 39000 + (l * 7) % 2000;
                lot.Volume = 1 + l % 5;
                lot.Margin = 1000;
                position->Open(lot);
            }
            node.GetPositionInfos(kUser).Add(position.get());
        }
        for (int currency : {g_CurrencyServer2Local("BASE"), cny, usd}) {
            node.GetCapitalMap()[kUser].Capitals[currency] = new SCapitalParam;
        }
        RefPtr<UsrExRateParam> rates = new UsrExRateParam;
        rates->Code = 2201;
        rates->UserId = kUser;
        rates->Rates[usd] = 7.1;
        node.Update(rates.get());
    }
    ~SBook() {
        core.RemoveNode(&node);
        core.RemoveNode(&market);
    }
};

void BM_CalcUserCapital(benchmark::State& state) {
    auto book = std::make_unique<SBook>(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        book->node.CalcUserCapital(kUser);
        benchmark::DoNotOptimize(book->node.FindCapital(kUser, g_CurrencyServer2Local("BASE")));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 100 positions of one lot; 100 positions holding 1,000, 10,000 and 100,000 lots in all.
BENCHMARK(BM_CalcUserCapital)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PlainMultiplyAdd(benchmark::State& state) {
    auto book = std::make_unique<SBook>(static_cast<int>(state.range(0)));
    qvEngine::PositionInfos& positions = book->node.GetPositionInfos(kUser);
    std::vector<int64_t> last;
    std::vector<int64_t> multiplier;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const std::string& code = positions.GetAt(i)->Pos.InstrumentId;
        last.push_back(book->market.GetLastPrice(code));
        multiplier.push_back(book->market.GetExchangeUnit(code) * 10);  // one decimal to cents
    }
    for (auto _ : state) {
        int64_t total = 0;
        for (int i = 0; i < positions.GetCount(); ++i) {
            const SPositionInfo& position = *positions.GetAt(i);
            const int64_t price = last[static_cast<size_t>(i)];
            const int64_t scale = multiplier[static_cast<size_t>(i)];
            for (const SPositionInfo::Detail& lot : position.Details) {
                total += (price - lot.Price) * scale * lot.Volume;
            }
        }
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainMultiplyAdd)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
