// Byte helpers of the link's tests and benchmarks: gzip members built byte by byte (so that every
// header field can be set or damaged on purpose), the pattern payload, hexadecimal text.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qvNetTest {

struct SGzipFields {
    std::string Extra;    // FEXTRA body (set: flag on)
    std::string Name;     // FNAME without its zero byte
    std::string Comment;  // FCOMMENT without its zero byte
    bool HeaderCrc = false;
    bool WithExtra = false;
    bool WithName = false;
    bool WithComment = false;
};

inline void PutLe32(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<char>(v >> (8 * k)));
    }
}

inline std::string RawDeflate(std::string_view data, int level = 6) {
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, data.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::string GzipHeader(const SGzipFields& f = {}) {
    uint8_t flags = 0;
    flags |= f.HeaderCrc ? 0x02 : 0;
    flags |= f.WithExtra ? 0x04 : 0;
    flags |= f.WithName ? 0x08 : 0;
    flags |= f.WithComment ? 0x10 : 0;
    std::string h = {'\x1f', '\x8b', 8, static_cast<char>(flags), 1, 2, 3, 4, 0, 3};
    if (f.WithExtra) {
        h.push_back(static_cast<char>(f.Extra.size() & 0xFF));
        h.push_back(static_cast<char>(f.Extra.size() >> 8));
        h += f.Extra;
    }
    if (f.WithName) {
        h += f.Name;
        h.push_back('\0');
    }
    if (f.WithComment) {
        h += f.Comment;
        h.push_back('\0');
    }
    if (f.HeaderCrc) {
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(h.data()), h.size());
        h.push_back(static_cast<char>(crc & 0xFF));
        h.push_back(static_cast<char>((crc >> 8) & 0xFF));
    }
    return h;
}

inline std::string GzipMember(std::string_view data, const SGzipFields& f = {}) {
    std::string out = GzipHeader(f) + RawDeflate(data);
    PutLe32(out, crc32(0L, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    PutLe32(out, static_cast<uint32_t>(data.size()));
    return out;
}

// Bytes k mod 251: a prime period, so a slip by any power of two shows.
inline std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t k = 0; k < size; ++k) {
        s[k] = static_cast<char>(k % 251);
    }
    return s;
}

inline std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

}  // namespace qvNetTest
