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

#include "LargeStatement.h"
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

std::string Build(const std::string& text, const SettlementList& list) {
    settlement::CSettlementDoc doc;
    doc.SetTemplate(text);
    settlement::FillSettlementDoc(list, "岫澜期货", doc, Facts());
    return doc.Document();
}

void BM_BuildPage(benchmark::State& state) {
    const std::string text = Template();
    const SettlementList list = benchSupport::LargeStatement(static_cast<int>(state.range(0)));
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
    const std::string page =
        Build(Template(), benchSupport::LargeStatement(static_cast<int>(state.range(0))));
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
