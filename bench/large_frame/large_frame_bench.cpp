// A large answer end to end, from the bytes the socket hands over in 32 KiB reads to the parsed
// JSON a command reads: the framed link (reassembly, gzip, delivery) and the command manager (wire
// coding to UTF-8, parse, hand-over to the processor of the answer's code). The answer is a
// refusal whose text is 1 to 32 MiB: ASCII, ASCII sent gzip, or Chinese in GBK.
//
// peak_per_answer: the most memory the process held at once while the answers came, beyond what
// it held before the receiver was made (the link's buffers kept from one answer to the next
// included), as a multiple of the answer's size (in the wire coding, once gzip is undone). It is
// read from the resident set: every block of a large answer is mapped and unmapped by the
// allocator (the mmap threshold is fixed below), so what is freed is no longer counted.
// Goal: at most 3 for an answer that is UTF-8 already: the received answer, and the parse (the
// JSON reader's decoded string and the value it ends in). A GBK answer is given up by the link
// once converted, so its UTF-8 form (half as large again for Chinese) takes that place: at most 3
// times the UTF-8 form, 4.5 times the GBK answer.
//
// BM_AnswerBaseline: the least any receiver does, into buffers it keeps from one answer to the
// next: each read copied into one buffer, then the same parse from it. Time goal: the link within
// 3x of it.
#include <benchmark/benchmark.h>
#include <json/value.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "ScratchRoot.h"
#include "TestBytes.h"
#include "hostLib/CodingConv.h"
#include "hostLib/Command.h"
#include "hostLib/CommandMgr.h"
#include "link/AsynNet.h"
#include "link/FrameHeader.h"
#include "qvEngine/json/JsonText.h"

namespace {

constexpr size_t kChunk = 32 * 1024;
constexpr int kCode = 3003;

enum EKind : int64_t { kAscii = 0, kGzip = 1, kGbk = 2 };

size_t StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, length, key) == 0) {
            return std::stoul(line.substr(length + 1)) * 1024;
        }
    }
    return 0;
}

// The high-water mark of the resident set starts again from what is resident now.
void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct SMemory {
    SMemory() {
        // Large blocks always mapped, so that a freed one leaves the resident set at once.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        ResetPeakResident();
        before = StatusKb("VmRSS:");
    }
    double PeakPer(size_t size) const {
        return static_cast<double>(StatusKb("VmHWM:") - before) / static_cast<double>(size);
    }
    size_t before = 0;
};

// The refusal as it goes on the wire: [code, text] in the wire coding (GBK).
std::string Answer(EKind kind, size_t size) {
    std::string text;
    const std::string unit = kind == kGbk ? hostLib::CCodingConv::UTF8ToGBK("保证金不足委托被拒绝")
                                          : std::string("margin short, order refused ");
    text.reserve(size);
    while (text.size() + unit.size() <= size - 8) {
        text += unit;
    }
    text.append(size - 8 - text.size(), '.');
    return "[" + std::to_string(kCode) + ",\"" + text + "\"]";
}

std::string Wire(EKind kind, const std::string& answer) {
    const bool gzip = kind == kGzip;
    const std::string payload = gzip ? qvNetTest::GzipMember(answer) : answer;
    std::string frame(qvNet::kFrameHeaderSize, '\0');
    qvNet::WriteFrameHeader(frame.data(), static_cast<uint32_t>(payload.size()), 3003,
                            gzip ? FRAME_GZIP : 0);
    return frame + payload;
}

class CFedLink : public CAsynNet {
public:
    void Open() { OpenBuffers(); }
    void Receive(const std::string& bytes) {
        for (size_t pos = 0; pos < bytes.size(); pos += kChunk) {
            OnData(bytes.data() + pos, static_cast<int>(std::min(kChunk, bytes.size() - pos)));
        }
    }
};

// The command that takes the refusals: it reads the text's length.
class CRefusalReader : public hostLib::ICommand {
public:
    int ProcessFeedback(Json::Value& answer) override {
        const Json::Value& text = answer[1];
        const char* begin = nullptr;
        const char* end = nullptr;
        if (text.getString(&begin, &end)) {
            read += static_cast<size_t>(end - begin);
        }
        return 2;
    }
    void BuildRequest() override {}
    std::string GetDescription() override { return "refusal"; }
    size_t read = 0;
};

size_t TextSize(const std::string& answer) {
    return answer.size() - std::to_string(kCode).size() - 5;
}

// Undoes a gzip member into a kept buffer (zlib's own gzip reading): the output's size.
size_t Inflate(const std::string& in, std::string& out) {
    z_stream stream{};
    inflateInit2(&stream, 16 + MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return out.size() - stream.avail_out;
}

void BM_AnswerBaseline(benchmark::State& state) {
    const EKind kind = static_cast<EKind>(state.range(1));
    const std::string answer = Answer(kind, static_cast<size_t>(state.range(0)));
    const std::string payload = kind == kGzip ? qvNetTest::GzipMember(answer) : answer;
    SMemory memory;
    std::string received(payload.size(), '\0');
    std::string inflated(kind == kGzip ? answer.size() : 0, '\0');
    std::string converted;
    size_t read = 0;
    for (auto _ : state) {
        for (size_t pos = 0; pos < payload.size(); pos += kChunk) {
            std::memcpy(received.data() + pos, payload.data() + pos,
                        std::min(kChunk, payload.size() - pos));
        }
        std::string_view text = received;
        if (kind == kGzip) {
            text = std::string_view(inflated.data(), Inflate(received, inflated));
        } else if (kind == kGbk) {
            hostLib::CCodingConv::ToUTF8("GBK", received, converted);
            text = converted;
        }
        Json::Value parsed;
        qvEngine::JsonText::Parse(text, &parsed);
        read += parsed[1].asString().size();
    }
    if (read == 0) {
        state.SkipWithError("nothing parsed");
    }
    state.counters["peak_per_answer"] = memory.PeakPer(answer.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

void BM_AnswerEndToEnd(benchmark::State& state) {
    const EKind kind = static_cast<EKind>(state.range(1));
    const std::string answer = Answer(kind, static_cast<size_t>(state.range(0)));
    const std::string wire = Wire(kind, answer);
    const size_t textSize = kind == kGbk ? hostLib::CCodingConv::GBKToUTF8(answer).size() -
                                               std::to_string(kCode).size() - 5
                                         : TextSize(answer);
    qvbench::ScratchRoot root;
    SMemory memory;
    hostLib::CommandMgr manager;
    qvEngine::RefPtr<CRefusalReader> reader = new CRefusalReader;
    manager.Reg4Processor({kCode, kCode}, reader.get());
    CFedLink link;
    link.SetDataCallback([&manager](QVBuffer payload) {
        return manager.Dispatch(hostLib::FEEDBACK_CMD, payload.data, payload.length);
    });
    link.Open();
    for (auto _ : state) {
        link.Receive(wire);
    }
    if (reader->read != state.iterations() * textSize) {
        state.SkipWithError("an answer was not read whole");
    }
    state.counters["peak_per_answer"] = memory.PeakPer(answer.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
    manager.UnReg4Processor(reader.get());
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const int64_t kind : {kAscii, kGzip, kGbk}) {
        for (const int64_t size : {1 << 20, 8 << 20, 32 << 20}) {
            b->Args({size, kind});
        }
    }
    b->ArgNames({"size", "kind"});
}

BENCHMARK(BM_AnswerBaseline)->Apply(Sizes);
BENCHMARK(BM_AnswerEndToEnd)->Apply(Sizes);

}  // namespace
