// Building the settlement page with the project's template.
//
// BM_BuildPage/N: a statement of N trades and N/10 positions (plus a few movements) filled into
// the template and produced as the page. Goals: 10,000 trades and 1,000 positions under 100 ms;
// the cost per row at N = 10,000 within 2x of the cost per row at N = 1,000 (the counter
// "ns_per_row" of the two runs; the build is linear, a quadratic one grows tenfold).
//
// BM_CopyPage/N: the baseline of the same run: copying a page of the same size byte by byte once
// (what any build must at least write).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "settlement/SettlementHtml.h"

namespace {

class Facts : public settlement::ProductFacts {
public:
    int ExchangeNo(const std::string& product) const override { return product == "rb" ? 1 : 6; }
    bool IsDomestic(const std::string& product) const override { return product == "rb"; }
};

std::string Template() {
    std::ifstream in(SETTLEMENT_TEMPLATE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().empty()) {
        std::abort();
    }
    return text.str();
}

SettlementList Statement(int trades) {
    SettlementList s;
    s.Name = "张三";
    s.UserName = "880001";
    s.TradingDay = 1718294400;
    s.Quality = 3;
    s.SettledMargin = 500000;
    for (int i = 0; i < trades; ++i) {
        qvEngine::RefPtr<SettlementTrade> t = new SettlementTrade;
        t->InstrumentId = i % 2 ? "rb2410" : "CL2409";
        t->ProductCode = i % 2 ? "rb" : "CL";
        t->TradeNo = "T" + std::to_string(i);
        t->Volume = 1 + i % 5;
        t->Price = 365000 + i;
        t->DecInPrice = 2;
        t->IsBuy = i % 2;
        t->IsOpen = i % 3 == 0;
        t->CloseProfit = i * 7 - 5000;
        t->Commission = 3.25 + i % 7;
        t->ExchangeRate = i % 2 ? 1.0 : 7.25;
        t->TradeTime = 1718294400 + 3600 + i;
        s.Trades.push_back(t);
    }
    for (int i = 0; i < trades / 10; ++i) {
        qvEngine::RefPtr<SettlementPosition> p = new SettlementPosition;
        p->InstrumentId = "rb2410";
        p->ProductCode = "rb";
        p->OpeningTradingDay = 1718294400;
        p->Cost = 365000 + i;
        p->DecInPrice = 2;
        p->Volume = 1;
        p->Margin = 36500;
        p->WinByPosition = i - 50;
        p->ExchangeRate = 1.0;
        s.Positions.push_back(p);
    }
    for (int i = 0; i < 5; ++i) {
        qvEngine::RefPtr<SCapChanges> c = new SCapChanges;
        c->ChangeId = static_cast<unsigned>(i);
        c->Amount = 10000 * (i - 2);
        s.CapitalChanges.push_back(c);
    }
    return s;
}

std::string Build(const std::string& text, const SettlementList& list) {
    settlement::CSettlementDoc doc;
    doc.SetTemplate(text);
    settlement::FillSettlementDoc(list, "岫澜期货", doc, Facts());
    return doc.Document();
}

void BM_BuildPage(benchmark::State& state) {
    const std::string text = Template();
    const SettlementList list = Statement(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = Build(text, list);
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    const double rows = static_cast<double>(list.Trades.size() + list.Positions.size());
    state.counters["ns_per_row"] = benchmark::Counter(
        rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CopyPage(benchmark::State& state) {
    const std::string page = Build(Template(), Statement(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::string copy;
        for (char c : page) {
            copy.push_back(c);
        }
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
