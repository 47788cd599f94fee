// Decodes arbitrary bytes as the records of a download, whole and in pieces. Wherever the input is
// cut the decoder must end the same way, hand on the same payload, never more than it wants, and
// hold nothing beyond one header: what it writes is only ever a part of what it was given.
//
// Input: byte 0 picks the letter (bit 0: 'U' or 'N') and the piece size (bits 1-7, 0 = one piece),
// byte 1 the wanted bytes (times 16, plus 1); the rest is the stream.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "upgrader/Wire.h"

namespace {

using upgrader::RecordDecoder;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Decoded {
    RecordDecoder::Status status = RecordDecoder::Status::kOk;
    std::string written;
    uint32_t queue = 0;
    bool complete = false;
};

Decoded DecodeIn(char letter, int64_t wanted, const std::string& stream, size_t piece) {
    Decoded decoded;
    RecordDecoder decoder(letter, wanted, [&](const char* data, size_t size) {
        Check(size > 0);
        decoded.written.append(data, size);
        return true;
    });
    for (size_t at = 0; at < stream.size() && decoded.status == RecordDecoder::Status::kOk;
         at += piece) {
        decoded.status = decoder.Feed(stream.data() + at, std::min(piece, stream.size() - at));
    }
    decoded.queue = decoder.Queue();
    decoded.complete = decoder.Complete();
    Check(decoder.Written() == static_cast<int64_t>(decoded.written.size()));
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const char letter = (data[0] & 1) != 0 ? 'N' : 'U';
    const size_t piece = (data[0] >> 1) == 0 ? size : (data[0] >> 1);
    const int64_t wanted = static_cast<int64_t>(data[1]) * 16 + 1;
    const std::string stream(reinterpret_cast<const char*>(data) + 2, size - 2);
    const Decoded whole = DecodeIn(letter, wanted, stream, stream.size() + 1);
    const Decoded cut = DecodeIn(letter, wanted, stream, piece);
    Check(whole.status == cut.status && whole.written == cut.written);
    Check(static_cast<int64_t>(whole.written.size()) <= wanted);
    Check(whole.written.size() <= stream.size());
    Check(whole.complete == (static_cast<int64_t>(whole.written.size()) == wanted));
    if (whole.status == RecordDecoder::Status::kOk && !whole.complete) {
        Check(whole.queue == cut.queue);
    }
    return 0;
}
