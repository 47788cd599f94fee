// The bar-history answers read into bar records, for every shape the download server sends:
// minute pages (504), day pages (505), continuous-contract days (50011) and minutes (50005).
// BM_TextRead reads an answer straight from its text, as the queries do with an answer of the
// plain shape; BM_ParsedRead parses it first with jsoncpp and reads the document, as the queries do
// with an answer of any other shape: the baseline of the same run. Before either is timed, the two
// must give the same bars. BM_PageIntoSeries and BM_ParsedPageIntoSeries add loading a minute page
// into a series; BM_BareParse is the jsoncpp parse alone. items_per_second is bars per second; the
// goal is at least 1,000,000 for the text read of every shape.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "history/HistoryAnswers.h"
#include "history/PageText.h"
#include "kline/KLineData.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace {

namespace jr = qvEngine::JsonRead;

constexpr int kBars = 20000;
constexpr size_t kNoCap = 1000000;
constexpr char kCode[] = "rb2410";

// A trading day text of 2024 for the n-th day from 2024-01-02 (no calendar needed: 28-day months).
std::string Day(int n) {
    const int month = 1 + (n / 28) % 12;
    const int day = 1 + n % 28;
    return std::string("2024-") + (month < 10 ? "0" : "") + std::to_string(month) + "-" +
           (day < 10 ? "0" : "") + std::to_string(day);
}

// An answer of kBars bars of the code's shape.
std::string Answer(int code) {
    const bool continuous = code == 50011 || code == 50005;
    const bool minute = code == 504 || code == 50005;
    std::string text = "[" + std::to_string(code) + ",\"1\"," + (continuous ? "[" : "[10003,[");
    for (int i = 0; i < kBars; ++i) {
        // Minute answers: 555 minutes a day from 21:00 of the evening before; day answers: a day.
        const int day = minute ? i / 555 : i;
        text += i == 0 ? "{" : ",{";
        if (minute) {
            text += "\"sequence\":" + std::to_string(-180 + i % 555) + ",";
        }
        text += "\"trading_day\":\"" + Day(day) + "\",\"" + (code == 50011 ? "dkline" : "kline") +
                "\":[\"" + kCode + "\"," + std::to_string(3000 + i % 17) + ",3010,3020,2990,3005," +
                std::to_string(1 + i % 5) + "]}";
    }
    return text + (continuous ? "]]" : "]]]");
}

std::optional<market::SPageRead> TextRead(const std::string& text, int code, market::BarList& out) {
    if (code == 50011 || code == 50005) {
        return market::ReadContinuousText(text, code, kCode, out, kNoCap);
    }
    return market::ReadPageText(text, code, out, kNoCap);
}

market::SPageRead ParsedRead(const std::string& text, int code, market::BarList& out) {
    Json::Value doc;
    qvEngine::JsonText::Parse(text, &doc);
    const Json::Value& state = jr::At(doc, 2);
    switch (code) {
        case 504:
            return market::ReadMinutePage(jr::At(state, 1), out, kNoCap);
        case 505:
            return market::ReadDayPage(jr::At(state, 1), out, kNoCap);
        default:
            return market::ReadContinuousBars(state, kCode, code == 50005, out, kNoCap);
    }
}

// Whether both reads give the same kBars bars.
bool SameBars(const std::string& text, int code) {
    market::BarList fast;
    market::BarList slow;
    if (!TextRead(text, code, fast) || ParsedRead(text, code, slow).added != kBars ||
        fast.size() != slow.size()) {
        return false;
    }
    for (size_t i = 0; i < fast.size(); ++i) {
        const SKLineData& a = *fast[i];
        const SKLineData& b = *slow[i];
        if (a.Code != b.Code || a.Time != b.Time || a.TradingDay != b.TradingDay ||
            a.Open != b.Open || a.Close != b.Close || a.High != b.High || a.Low != b.Low ||
            a.AvgPrice != b.AvgPrice || a.Volume != b.Volume) {
            return false;
        }
    }
    return true;
}

void BM_TextRead(benchmark::State& state) {
    const int code = static_cast<int>(state.range(0));
    const std::string text = Answer(code);
    if (!SameBars(text, code)) {
        state.SkipWithError("the text read and the parsed read differ");
        return;
    }
    for (auto _ : state) {
        market::BarList bars;
        benchmark::DoNotOptimize(TextRead(text, code, bars));
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_TextRead)->Arg(504)->Arg(505)->Arg(50011)->Arg(50005)->Unit(benchmark::kMillisecond);

void BM_ParsedRead(benchmark::State& state) {
    const int code = static_cast<int>(state.range(0));
    const std::string text = Answer(code);
    for (auto _ : state) {
        market::BarList bars;
        benchmark::DoNotOptimize(ParsedRead(text, code, bars));
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_ParsedRead)->Arg(504)->Arg(505)->Arg(50011)->Arg(50005)->Unit(benchmark::kMillisecond);

void BM_BareParse(benchmark::State& state) {
    const std::string text = Answer(504);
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
    qvEngine::RefPtr<market::CKLineData> series = new market::CKLineData(nullptr, {0, kCode});
    SKLineResult result;
    result.Key = {0, kCode};
    result.Code = 504;
    series->Update(bars, result);
    benchmark::DoNotOptimize(series->GetMinLast());
}

void BM_PageIntoSeries(benchmark::State& state) {
    const std::string text = Answer(504);
    for (auto _ : state) {
        market::BarList bars;
        market::ReadPageText(text, 504, bars, kNoCap);
        LoadSeries(bars);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_PageIntoSeries)->Unit(benchmark::kMillisecond);

void BM_ParsedPageIntoSeries(benchmark::State& state) {
    const std::string text = Answer(504);
    for (auto _ : state) {
        market::BarList bars;
        ParsedRead(text, 504, bars);
        LoadSeries(bars);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_ParsedPageIntoSeries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
