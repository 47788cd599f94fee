// Decoding a gzip payload (JSON text of order returns, 1 KiB to 1 MiB) with the links' reader
// against zlib's own gzip decoding at its best: one stream kept and reset per payload, the output
// size known in advance, one inflate call.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "TestBytes.h"
#include "link/GzipReader.h"

namespace {

std::string JsonText(size_t size) {
    std::string text = "[3003,\"0\",[";
    unsigned seed = 12345;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        char record[160];
        std::snprintf(record, sizeof record,
                      "{\"order_id\":%u,\"instrument\":\"rb24%02u\",\"price\":%u,\"volume\":%u,"
                      "\"status\":%u},",
                      seed % 1000000, seed % 12 + 1, 3000 + seed % 997, seed % 50 + 1, seed % 6);
        text += record;
    }
    text.resize(size);
    return text;
}

void BM_GzipOurs(benchmark::State& state) {
    const std::string plain = JsonText(static_cast<size_t>(state.range(0)));
    const std::string member = qvNetTest::GzipMember(plain);
    qvNet::CGzipReader reader;
    reader.ResetOutput(2048);
    for (auto _ : state) {
        if (reader.Decode(member.data(), member.size()) != qvNet::CGzipReader::EResult::kDecoded) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(reader.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_GzipOurs)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);

void BM_GzipZlib(benchmark::State& state) {
    const std::string plain = JsonText(static_cast<size_t>(state.range(0)));
    const std::string member = qvNetTest::GzipMember(plain);
    std::string out(plain.size() + 1, '\0');
    z_stream s{};
    inflateInit2(&s, 16 + MAX_WBITS);
    for (auto _ : state) {
        inflateReset(&s);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
        s.avail_in = static_cast<uInt>(member.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = static_cast<uInt>(out.size());
        if (inflate(&s, Z_FINISH) != Z_STREAM_END) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&s);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_GzipZlib)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);

}  // namespace
