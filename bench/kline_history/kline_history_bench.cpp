// Minute bars of a 504 answer page read into bar records and loaded into a series, against a bare
// jsoncpp parse of the same text in the same run (what reading the page as a JSON document costs
// before a single bar is made). BM_PageIntoSeries reads the page from its text, as the minute
// query does; BM_ParsedPageIntoSeries parses it first, as the query does with any page of
// another shape. items_per_second is bars per second; the goal is at least 200,000.
#include <benchmark/benchmark.h>

#include <string>

#include "history/HistoryAnswers.h"
#include "history/PageText.h"
#include "kline/KLineData.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace {

constexpr int kBars = 20000;

std::string Page() {
    std::string text = "[504,\"1\",[10003,[";
    for (int i = 0; i < kBars; ++i) {
        const int day = 4 + i / 1440;
        text += std::string(i == 0 ? "" : ",") + "{\"sequence\":" + std::to_string(i % 1440) +
                ",\"trading_day\":\"2024-03-" + (day < 10 ? "0" : "") + std::to_string(day) +
                "\",\"kline\":[\"rb2410\"," + std::to_string(3000 + i % 17) +
                ",3010,3020,2990,3005," + std::to_string(1 + i % 5) + "]}";
    }
    return text + "]]]";
}

void BM_BareParse(benchmark::State& state) {
    const std::string text = Page();
    for (auto _ : state) {
        Json::Value doc;
        benchmark::DoNotOptimize(qvEngine::JsonText::Parse(text, &doc));
        benchmark::DoNotOptimize(doc.size());
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// Loads the bars into a fresh series of rb2410.
void LoadSeries(market::BarList& bars) {
    qvEngine::RefPtr<market::CKLineData> series = new market::CKLineData(nullptr, {0, "rb2410"});
    SKLineResult result;
    result.Key = {0, "rb2410"};
    result.Code = 504;
    series->Update(bars, result);
    benchmark::DoNotOptimize(series->GetMinLast());
}

void BM_PageIntoSeries(benchmark::State& state) {
    const std::string text = Page();
    market::BarList check;
    if (!market::ReadPageText(text, 504, check, 1000000) || check.size() != kBars) {
        state.SkipWithError("the page was not read from its text");
        return;
    }
    for (auto _ : state) {
        market::BarList bars;
        market::ReadPageText(text, 504, bars, 1000000);
        LoadSeries(bars);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_PageIntoSeries)->Unit(benchmark::kMillisecond);

void BM_ParsedPageIntoSeries(benchmark::State& state) {
    const std::string text = Page();
    for (auto _ : state) {
        Json::Value doc;
        qvEngine::JsonText::Parse(text, &doc);
        market::BarList bars;
        const Json::Value& page = qvEngine::JsonRead::At(qvEngine::JsonRead::At(doc, 2), 1);
        market::ReadMinutePage(page, bars, 1000000);
        LoadSeries(bars);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_ParsedPageIntoSeries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
