// An administration answer of 1 and 8 MiB arriving 1 KiB at a time, from its first byte to the
// parsed array: the HTTP response reader (chunked body), the URL decoding and the JSON parse.
// Baseline, timed in the same iterations: jsoncpp parsing the same JSON text as it stands once
// decoded (the work no reader can skip). Counters: both times per iteration in ms, their ratio
// (goal: under 2) and the reader's nanoseconds per byte (equal for both sizes when it is linear).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "HttpAnswerReader.h"
#include "HubRequest.h"
#include "hostLib/CodingConv.h"
#include "qvEngine/json/JsonText.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 10000 answer whose payload is an array of investor rows, about size bytes of JSON text.
std::string AnswerJson(size_t size) {
    std::string json = "[2004,10000,[";
    for (int row = 0; json.size() < size; ++row) {
        if (row > 0) {
            json += ',';
        }
        json += "{\"investor_id\":" + std::to_string(100000 + row) +
                ",\"instrument_id\":\"rb2501\",\"name\":\"张三 的 持仓\",\"volume\":" +
                std::to_string(row % 97) + ",\"price\":3512.5,\"open\":true}";
    }
    return json + "]]";
}

// The body as the hub writes it: URL-encoded but for the JSON's own brackets and separators.
std::string HubBody(const std::string& json) {
    std::string body;
    const std::string encoded = hostLib::CCodingConv::UrlEncode(json);
    body.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            const std::string code = encoded.substr(i + 1, 2);
            if (code == "5B" || code == "5D" || code == "7B" || code == "7D" || code == "3A" ||
                code == "2C" || code == "22") {
                body += static_cast<char>(std::stoi(code, nullptr, 16));
                i += 2;
                continue;
            }
        }
        body += encoded[i];
    }
    return body;
}

void BM_AnswerToValue(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const std::string json = AnswerJson(size);
    const std::string body = HubBody(json);
    char sizeLine[32];
    snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", body.size());
    const std::string response =
        std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + sizeLine + body +
        "\r\n0\r\n\r\n";
    double readerSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        HttpAnswerReader reader(16u << 20);
        for (size_t at = 0; at < response.size(); at += 1024) {
            reader.Feed(response.data() + at, std::min<size_t>(1024, response.size() - at));
        }
        Json::Value answer;
        if (reader.State() != HttpAnswerReader::EState::kComplete ||
            HubRequest::Read(reader.TakeBody(), &answer) != HubRequest::EAnswer::kOk) {
            state.SkipWithError("the answer did not read");
            return;
        }
        benchmark::DoNotOptimize(answer);
        const Clock::time_point read = Clock::now();
        Json::Value baseline;
        if (!qvEngine::JsonText::Parse(json, &baseline)) {
            state.SkipWithError("the baseline did not parse");
            return;
        }
        benchmark::DoNotOptimize(baseline);
        const Clock::time_point parsed = Clock::now();
        readerSeconds += std::chrono::duration<double>(read - start).count();
        baselineSeconds += std::chrono::duration<double>(parsed - read).count();
        state.SetIterationTime(std::chrono::duration<double>(read - start).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["reader_ms"] = readerSeconds / n * 1e3;
    state.counters["jsoncpp_ms"] = baselineSeconds / n * 1e3;
    state.counters["ratio"] = readerSeconds / baselineSeconds;
    state.counters["reader_ns_per_byte"] =
        readerSeconds / n * 1e9 / static_cast<double>(response.size());
    state.SetBytesProcessed(static_cast<int64_t>(response.size()) * state.iterations());
}
BENCHMARK(BM_AnswerToValue)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
