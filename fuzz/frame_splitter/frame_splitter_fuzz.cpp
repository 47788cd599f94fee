// Feeds a byte stream to the frame splitter in chunks whose sizes the input chooses, sometimes
// from inside the visitor (a nested event loop), and decodes every payload under its flags.
// However the stream is cut, the frames must be those a plain one-pass cut finds, in order; a
// frame over the cap must fail; the held bytes and the buffer stay bounded.
//
// Input: byte 0 selects nesting, bytes 1..8 are chunk sizes (cycled), the rest is the stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/FrameSplitter.h"
#include "link/PayloadDecoder.h"

namespace {

constexpr uint32_t kCap = 64 * 1024;
constexpr size_t kSizes = 8;

struct SFrame {
    uint16_t type;
    uint16_t flags;
    std::string payload;
    bool operator==(const SFrame&) const = default;
};

// The stream cut in one pass: whole frames, then whether a frame over the cap stopped it.
std::vector<SFrame> CutAtOnce(const uint8_t* data, size_t size, bool* tooLarge) {
    std::vector<SFrame> frames;
    *tooLarge = false;
    size_t pos = 0;
    while (size - pos >= qvNet::kFrameHeaderSize) {
        const SNetFrameHeader h = qvNet::ReadFrameHeader(reinterpret_cast<const char*>(data + pos));
        if (h.DataLen > kCap) {
            *tooLarge = true;
            break;
        }
        if (size - pos - qvNet::kFrameHeaderSize < h.DataLen) {
            break;
        }
        const char* payload = reinterpret_cast<const char*>(data + pos + qvNet::kFrameHeaderSize);
        frames.push_back({h.MsgType, h.Flags, std::string(payload, h.DataLen)});
        pos += qvNet::kFrameHeaderSize + h.DataLen;
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + kSizes) {
        return 0;
    }
    const bool nest = data[0] & 1;
    const uint8_t* sizes = data + 1;
    const uint8_t* stream = data + 1 + kSizes;
    const size_t length = size - 1 - kSizes;

    bool expectTooLarge = false;
    const std::vector<SFrame> expected = CutAtOnce(stream, length, &expectTooLarge);

    qvNet::CFrameSplitter splitter(kCap);
    qvNet::CPayloadDecoder decoder(1024 * 1024);
    decoder.SetKey(
        std::make_shared<const qvNet::CRc4Key>("fuzzing-key-0123456789abcdefghijklmnop"));
    splitter.Reset(1024);
    std::vector<SFrame> seen;
    size_t pos = 0;
    size_t turn = 0;
    auto nextChunk = [&] {
        const size_t n = std::min<size_t>(size_t{sizes[turn++ % kSizes]} * 7 + 1, length - pos);
        const char* chunk = reinterpret_cast<const char*>(stream + pos);
        pos += n;
        return std::pair<const char*, size_t>(chunk, n);
    };
    bool failed = false;
    std::function<bool(const SNetFrameHeader&, const char*)> visit = [&](const SNetFrameHeader& h,
                                                                         const char* payload) {
        seen.push_back({h.MsgType, h.Flags, std::string(payload, h.DataLen)});
        if (decoder.Decode(h.Flags, payload, h.DataLen) == qvNet::CPayloadDecoder::EResult::kOk &&
            decoder.Data()[decoder.Size()] != 0) {
            abort();
        }
        if (nest && pos < length && seen.size() % 3 == 1) {
            const auto [chunk, n] = nextChunk();
            if (splitter.Feed(chunk, n, visit) != qvNet::CFrameSplitter::EFeed::kOk) {
                failed = true;
            }
        }
        return true;
    };
    while (pos < length && !failed) {
        const auto [chunk, n] = nextChunk();
        const auto result = splitter.Feed(chunk, n, visit);
        if (result == qvNet::CFrameSplitter::EFeed::kTooLarge) {
            failed = true;
        } else if (result != qvNet::CFrameSplitter::EFeed::kOk) {
            abort();
        }
        // Never more than one partial frame and a chunk: nothing grows without bound.
        if (splitter.Held() > qvNet::kFrameHeaderSize + kCap + 8 * 256 ||
            splitter.Capacity() > 2 * (qvNet::kFrameHeaderSize + kCap + 8 * 256)) {
            abort();
        }
    }
    if (failed != expectTooLarge || seen != expected) {
        abort();
    }
    return 0;
}
