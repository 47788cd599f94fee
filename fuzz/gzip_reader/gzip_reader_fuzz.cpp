// The links' gzip reader against zlib's own gzip decoding, member by member: whatever the input,
// both agree on whether it is gzip, on whether it decodes within the cap, and on every output
// byte, and the buffer never passes the cap.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/GzipReader.h"

namespace {

constexpr size_t kCap = 1024 * 1024;

using EResult = qvNet::CGzipReader::EResult;

// zlib in gzip mode (window bits 16 + 15), one member after another.
EResult ZlibReference(const uint8_t* in, size_t length, std::string* out) {
    out->clear();
    if (length < 2 || in[0] != 0x1F || in[1] != 0x8B) {
        return EResult::kNotGzip;
    }
    z_stream s{};
    if (inflateInit2(&s, 16 + MAX_WBITS) != Z_OK) {
        abort();
    }
    EResult result = EResult::kDataError;
    size_t pos = 0;
    char buffer[4096];
    for (;;) {
        inflateReset(&s);
        s.next_in = const_cast<Bytef*>(in + pos);
        s.avail_in = static_cast<uInt>(length - pos);
        int rc = Z_OK;
        while (rc == Z_OK) {
            const size_t room = kCap + 1 - out->size();
            if (room == 0) {
                break;
            }
            s.next_out = reinterpret_cast<Bytef*>(buffer);
            s.avail_out = static_cast<uInt>(std::min(room, sizeof buffer));
            rc = inflate(&s, Z_NO_FLUSH);
            out->append(buffer, reinterpret_cast<char*>(s.next_out) - buffer);
            if (rc == Z_BUF_ERROR && s.avail_in > 0) {
                rc = Z_OK;  // only out of output room
            }
        }
        if (out->size() > kCap) {
            result = EResult::kTooLarge;
            break;
        }
        if (rc != Z_STREAM_END) {
            break;
        }
        pos = static_cast<size_t>(s.next_in - in);
        if (pos == length) {
            result = EResult::kDecoded;
            break;
        }
    }
    inflateEnd(&s);
    if (result != EResult::kDecoded) {
        out->clear();
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qvNet::CGzipReader reader(kCap);
    std::string expected;
    const EResult want = ZlibReference(data, size, &expected);
    const EResult got = reader.Decode(reinterpret_cast<const char*>(data), size);
    if (got != want) {
        abort();
    }
    if (got == EResult::kDecoded &&
        (reader.Size() != expected.size() ||
         std::memcmp(reader.Data(), expected.data(), expected.size()) != 0 ||
         reader.Data()[reader.Size()] != 0)) {
        abort();
    }
    if (reader.Capacity() > kCap + 2) {
        abort();
    }
    return 0;
}
