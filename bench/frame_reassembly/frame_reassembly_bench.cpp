// Receiving a stream of 64-byte or 1 KiB frames in 32 KiB chunks (the largest socket read):
// reassembly and delivery of each payload (copied into the link's payload buffer, closed by a
// zero byte) against the baseline of a memcpy of the same chunks. allocs_per_chunk counts heap
// allocations in the timed loop (the allocation counter is linked into this program).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "AllocationCounter.h"
#include "link/FrameSplitter.h"
#include "link/PayloadDecoder.h"

namespace {

constexpr size_t kChunk = 32 * 1024;
constexpr size_t kStreamBytes = 1024 * 1024;

// About a mebibyte of frames with payloads of the given size.
std::string FrameStream(size_t payload) {
    std::string stream;
    std::string frame(qvNet::kFrameHeaderSize + payload, '\0');
    qvNet::WriteFrameHeader(frame.data(), static_cast<uint32_t>(payload), 3003, 0);
    for (size_t k = 0; k < payload; ++k) {
        frame[qvNet::kFrameHeaderSize + k] = static_cast<char>('0' + k % 10);
    }
    while (stream.size() < kStreamBytes) {
        stream += frame;
    }
    return stream;
}

void BM_MemcpyChunks(benchmark::State& state) {
    const std::string stream = FrameStream(static_cast<size_t>(state.range(0)));
    std::string target(kChunk, '\0');
    for (auto _ : state) {
        for (size_t pos = 0; pos < stream.size(); pos += kChunk) {
            const size_t n = std::min(kChunk, stream.size() - pos);
            std::memcpy(target.data(), stream.data() + pos, n);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_MemcpyChunks)->Arg(64)->Arg(1024);

void BM_Reassembly(benchmark::State& state) {
    const std::string stream = FrameStream(static_cast<size_t>(state.range(0)));
    qvNet::CFrameSplitter splitter;
    qvNet::CPayloadDecoder decoder;
    splitter.Reset(1024);
    decoder.ResetPayloadBuffer(1024);
    size_t delivered = 0;
    auto visit = [&](const SNetFrameHeader& h, const char* payload) {
        decoder.Decode(h.Flags, payload, h.DataLen);
        benchmark::DoNotOptimize(decoder.Data());
        delivered += decoder.Size();
        return true;
    };
    auto feedAll = [&] {
        for (size_t pos = 0; pos < stream.size(); pos += kChunk) {
            const size_t n = std::min(kChunk, stream.size() - pos);
            splitter.Feed(stream.data() + pos, n, visit);
        }
    };
    feedAll();  // the buffers grow to their working size once
    const long before = qvNetTest::AllocationCount();
    long chunks = 0;
    for (auto _ : state) {
        feedAll();
        chunks += static_cast<long>((stream.size() + kChunk - 1) / kChunk);
    }
    state.counters["allocs_per_chunk"] =
        static_cast<double>(qvNetTest::AllocationCount() - before) / static_cast<double>(chunks);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_Reassembly)->Arg(64)->Arg(1024);

}  // namespace
