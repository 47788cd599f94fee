// Receiving one large plain answer (1 to 32 MiB) in 32 KiB reads, as the link does: reassembly and
// the payload copied out and closed by a zero byte. The link keeps buffers grown for a large answer
// while large answers follow (they go back once small frames have followed), so answer after
// answer it allocates nothing. The baseline does the same two copies into buffers it keeps from
// one answer to the next, which is the least a receiver handing out a stable copy can do.
// peak_per_answer is the most memory the receiver held at once, as a multiple of the answer
// (the allocation counter linked into this program follows every byte held).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "AllocationCounter.h"
#include "TestBytes.h"
#include "link/FrameSplitter.h"
#include "link/PayloadDecoder.h"

namespace {

constexpr size_t kChunk = 32 * 1024;

std::string AnswerStream(size_t size) {
    std::string frame(qvNet::kFrameHeaderSize, '\0');
    qvNet::WriteFrameHeader(frame.data(), static_cast<uint32_t>(size), 3003, 0);
    return frame + qvNetTest::Pattern(size);
}

void BM_LargeAnswerBaseline(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const std::string stream = AnswerStream(size);
    std::string reassembly(stream.size(), '\0');
    std::string payload(size + 1, '\0');
    for (auto _ : state) {
        for (size_t pos = 0; pos < stream.size(); pos += kChunk) {
            std::memcpy(reassembly.data() + pos, stream.data() + pos,
                        std::min(kChunk, stream.size() - pos));
        }
        std::memcpy(payload.data(), reassembly.data() + qvNet::kFrameHeaderSize, size);
        payload[size] = '\0';
        benchmark::DoNotOptimize(payload.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LargeAnswerBaseline)->Arg(1 << 20)->Arg(8 << 20)->Arg(32 << 20);

void BM_LargeAnswerLink(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const std::string stream = AnswerStream(size);
    qvNet::CFrameSplitter splitter;
    qvNet::CPayloadDecoder decoder;
    splitter.Reset(1024);
    decoder.ResetPayloadBuffer(1024);
    decoder.ResetInflateBuffer(2048);
    size_t delivered = 0;
    auto visit = [&](const SNetFrameHeader& h, const char* payload) {
        if (decoder.Decode(h.Flags, payload, h.DataLen) == qvNet::CPayloadDecoder::EResult::kOk) {
            benchmark::DoNotOptimize(decoder.Data());
            delivered += decoder.Size();
        }
        decoder.ReleaseOversized();
        return true;
    };
    const size_t before = qvNetTest::LiveBytes();
    qvNetTest::ResetPeakBytes();
    const long allocationsBefore = qvNetTest::AllocationCount();
    for (auto _ : state) {
        for (size_t pos = 0; pos < stream.size(); pos += kChunk) {
            splitter.Feed(stream.data() + pos, std::min(kChunk, stream.size() - pos), visit);
        }
    }
    if (delivered != state.iterations() * size) {
        state.SkipWithError("an answer was not delivered whole");
    }
    state.counters["peak_per_answer"] =
        static_cast<double>(qvNetTest::PeakBytes() - before) / static_cast<double>(size);
    state.counters["allocs_per_answer"] =
        static_cast<double>(qvNetTest::AllocationCount() - allocationsBefore) /
        static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LargeAnswerLink)->Arg(1 << 20)->Arg(8 << 20)->Arg(32 << 20);

}  // namespace
