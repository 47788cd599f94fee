// The links' gzip reader against zlib's own gzip decoding, member by member: whatever the input,
// both agree on whether it is gzip, on whether it decodes within the cap, on every output byte
// and on how many bytes after the last member were ignored, and the buffer never passes the cap.
// zlib is told not to check the header CRC and the size field, which the reader lets pass; the
// CRC-32 of each member's content is checked here instead.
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

// zlib in gzip mode (window bits 16 + 15), one member after another; bytes after a whole member
// that do not start with the magic are ignored.
EResult ZlibReference(const uint8_t* in, size_t length, std::string* out, size_t* ignored) {
    out->clear();
    *ignored = 0;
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
        if (inflateValidate(&s, 0) != Z_OK) {
            abort();
        }
        s.next_in = const_cast<Bytef*>(in + pos);
        s.avail_in = static_cast<uInt>(length - pos);
        const size_t memberStart = out->size();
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
        // The member ends with its CRC-32 and size field; the CRC-32 must match its content.
        const uint8_t* crc = in + pos - 8;
        const uint32_t want = uint32_t{crc[0]} | uint32_t{crc[1]} << 8 | uint32_t{crc[2]} << 16 |
                              uint32_t{crc[3]} << 24;
        const uLong got = crc32(0L, reinterpret_cast<const Bytef*>(out->data() + memberStart),
                                static_cast<uInt>(out->size() - memberStart));
        if (want != static_cast<uint32_t>(got)) {
            break;
        }
        if (pos == length) {
            result = EResult::kDecoded;
            break;
        }
        if (length - pos < 2 || in[pos] != 0x1F || in[pos + 1] != 0x8B) {
            *ignored = length - pos;
            result = EResult::kDecoded;
            break;
        }
    }
    inflateEnd(&s);
    if (result != EResult::kDecoded) {
        out->clear();
        *ignored = 0;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qvNet::CGzipReader reader(kCap);
    std::string expected;
    size_t ignored = 0;
    const EResult want = ZlibReference(data, size, &expected, &ignored);
    const EResult got = reader.Decode(reinterpret_cast<const char*>(data), size);
    if (got != want) {
        abort();
    }
    if (got == EResult::kDecoded &&
        (reader.Size() != expected.size() ||
         std::memcmp(reader.Data(), expected.data(), expected.size()) != 0 ||
         reader.Data()[reader.Size()] != 0 || reader.Ignored() != ignored)) {
        abort();
    }
    if (reader.Capacity() > kCap + 2) {
        abort();
    }
    return 0;
}
