// The packed DIB's layout and its conversion into RGB rows.
#include <bit>
#include <cstring>
#include <limits>

#include "screenImage/ScreenImage.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace screenImage {

namespace {

uint32_t Read32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Write32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

bool KnownBitCount(unsigned bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Writes the colour-table entry index of a row as R, G, B.
inline void FromTable(const uint8_t* table, unsigned index, unsigned char* out) {
    const uint8_t* entry = table + size_t{index} * 4;
    out[0] = entry[2];
    out[1] = entry[1];
    out[2] = entry[0];
}

void IndexedRow(const uint8_t* src,
                const uint8_t* table,
                int32_t width,
                unsigned bits,
                unsigned char* out) {
    for (int32_t x = 0; x < width; ++x, out += 3) {
        unsigned index = 0;
        if (bits == 1) {
            index = (src[x >> 3] >> (7 - (x & 7))) & 1u;
        } else if (bits == 4) {
            index = (x & 1) == 0 ? src[x >> 1] >> 4 : src[x >> 1] & 0x0fu;
        } else {
            index = src[x];
        }
        FromTable(table, index, out);
    }
}

static_assert(std::endian::native == std::endian::little, "rows are packed as little-endian words");

// Four pixels as R, G, B values (each in the low 24 bits, memory order R, G, B) stored as 12 bytes.
inline void StoreFour(const uint32_t rgb[4], unsigned char* out) {
    const uint32_t words[3] = {rgb[0] | rgb[1] << 24, rgb[1] >> 8 | rgb[2] << 16,
                               rgb[2] >> 16 | rgb[3] << 8};
    std::memcpy(out, words, 12);
}

inline void StoreOne(uint32_t rgb, unsigned char* out) {
    out[0] = static_cast<uint8_t>(rgb);
    out[1] = static_cast<uint8_t>(rgb >> 8);
    out[2] = static_cast<uint8_t>(rgb >> 16);
}

// The expansion of every 5-bit value, computed once.
struct SExpand555 {
    uint8_t Values[32];
    SExpand555() {
        for (unsigned v = 0; v < 32; ++v) {
            Values[v] = Rgb555Expand(v);
        }
    }
};

void Row555(const uint8_t* src, int32_t width, unsigned char* out) {
    static const SExpand555 expand;
    const uint8_t* e = expand.Values;
    auto rgb = [e](const uint8_t* p) {
        const unsigned word = Read16(p);
        return uint32_t{e[(word >> 10) & 31u]} | uint32_t{e[(word >> 5) & 31u]} << 8 |
               uint32_t{e[word & 31u]} << 16;
    };
    int32_t x = 0;
    for (; x + 4 <= width; x += 4, src += 8, out += 12) {
        const uint32_t four[4] = {rgb(src), rgb(src + 2), rgb(src + 4), rgb(src + 6)};
        StoreFour(four, out);
    }
    for (; x < width; ++x, src += 2, out += 3) {
        StoreOne(rgb(src), out);
    }
}

// Bytes B, G, R and a fourth byte to R, G, B: the pixel read as one little-endian word, whose
// byte swap shifted down is R, G, B in memory order.
void Row32(const uint8_t* src, int32_t width, unsigned char* out) {
    auto rgb = [](const uint8_t* p) {
        uint32_t pixel;
        std::memcpy(&pixel, p, 4);
        return __builtin_bswap32(pixel) >> 8;
    };
    int32_t x = 0;
    for (; x + 4 <= width; x += 4, src += 16, out += 12) {
        const uint32_t four[4] = {rgb(src), rgb(src + 4), rgb(src + 8), rgb(src + 12)};
        StoreFour(four, out);
    }
    for (; x < width; ++x, src += 4, out += 3) {
        StoreOne(rgb(src), out);
    }
}

#if defined(__x86_64__)
// The same with one byte shuffle for four pixels, on processors that have SSSE3 (nearly all).
__attribute__((target("ssse3"))) void Row32Shuffled(const uint8_t* src,
                                                    int32_t width,
                                                    unsigned char* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int32_t x = 0;
    for (; x + 4 <= width; x += 4, src += 16, out += 12) {
        const __m128i rgb =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), rgb);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(rgb, 8));
        std::memcpy(out + 8, &last, 4);
    }
    Row32(src, width - x, out);
}

// 5-5-5 words, eight at a time: the channels expanded in 16-bit lanes ((v + 1) * 8 capped at 255,
// 0 kept), narrowed to bytes and interleaved into 24 bytes of R, G, B.
__attribute__((target("ssse3"))) void Row555Shuffled(const uint8_t* src,
                                                     int32_t width,
                                                     unsigned char* out) {
    const __m128i five = _mm_set1_epi16(31);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i top = _mm_set1_epi16(255);
    const __m128i zero = _mm_setzero_si128();
    auto expand = [&](__m128i v) {
        const __m128i e = _mm_min_epi16(_mm_slli_epi16(_mm_add_epi16(v, one), 3), top);
        return _mm_andnot_si128(_mm_cmpeq_epi16(v, zero), e);
    };
    const __m128i rgFirst = _mm_setr_epi8(0, 8, -1, 1, 9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5);
    const __m128i bFirst = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
    const __m128i rgLast =
        _mm_setr_epi8(13, -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i bLast =
        _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, src += 16, out += 24) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i r = expand(_mm_and_si128(_mm_srli_epi16(words, 10), five));
        const __m128i g = expand(_mm_and_si128(_mm_srli_epi16(words, 5), five));
        const __m128i b = expand(_mm_and_si128(words, five));
        const __m128i rg = _mm_packus_epi16(r, g);  // r0..r7, g0..g7
        const __m128i bb = _mm_packus_epi16(b, b);  // b0..b7 twice
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_or_si128(_mm_shuffle_epi8(rg, rgFirst), _mm_shuffle_epi8(bb, bFirst)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16),
                         _mm_or_si128(_mm_shuffle_epi8(rg, rgLast), _mm_shuffle_epi8(bb, bLast)));
    }
    Row555(src, width - x, out);
}

void Row555Best(const uint8_t* src, int32_t width, unsigned char* out) {
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        Row555Shuffled(src, width, out);
    } else {
        Row555(src, width, out);
    }
}

void Row32Best(const uint8_t* src, int32_t width, unsigned char* out) {
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        Row32Shuffled(src, width, out);
    } else {
        Row32(src, width, out);
    }
}
#else
void Row555Best(const uint8_t* src, int32_t width, unsigned char* out) {
    Row555(src, width, out);
}

void Row32Best(const uint8_t* src, int32_t width, unsigned char* out) {
    Row32(src, width, out);
}
#endif

void Row24(const uint8_t* src, int32_t width, unsigned char* out) {
    for (int32_t x = 0; x < width; ++x, src += 3, out += 3) {
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
    }
}

}  // namespace

bool ReadDibFacts(std::span<const uint8_t> dib, SDibFacts& facts) {
    if (dib.size() < kDibHeaderSize || Read32(dib.data()) != kDibHeaderSize) {
        return false;
    }
    const auto width = static_cast<int32_t>(Read32(dib.data() + 4));
    const auto height = static_cast<int32_t>(Read32(dib.data() + 8));
    const uint16_t bits = Read16(dib.data() + 14);
    const uint32_t compression = Read32(dib.data() + 16);
    if (width <= 0 || height <= 0 || compression != 0 || bits == 0 || bits > 32) {
        return false;
    }
    const size_t entries = bits <= 8 ? size_t{1} << bits : 0;
    const size_t row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t table = entries * 4;
    if (row > (std::numeric_limits<size_t>::max() - kDibHeaderSize - table) /
                  static_cast<size_t>(height) ||
        dib.size() < kDibHeaderSize + table + row * static_cast<size_t>(height)) {
        return false;
    }
    facts = SDibFacts{width, height, bits, entries, row};
    return true;
}

PackedDib MakeDib(int32_t width, int32_t height, uint16_t bitCount) {
    if (width <= 0 || height <= 0 || bitCount == 0 || bitCount > 32) {
        return {};
    }
    const size_t entries = bitCount <= 8 ? size_t{1} << bitCount : 0;
    const size_t row = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    PackedDib dib(kDibHeaderSize + entries * 4 + row * static_cast<size_t>(height), 0);
    Write32(dib.data(), kDibHeaderSize);
    Write32(dib.data() + 4, static_cast<uint32_t>(width));
    Write32(dib.data() + 8, static_cast<uint32_t>(height));
    dib[12] = 1;  // planes
    dib[14] = static_cast<uint8_t>(bitCount);
    return dib;
}

uint8_t Rgb555Expand(unsigned v) {
    if (v == 0) {
        return 0;
    }
    if (v >= 31) {
        return 255;
    }
    return static_cast<uint8_t>((v + 1) * 8);
}

int DibToRgbRows(std::span<const uint8_t> dib, size_t rowBytes, unsigned char* const* rows) {
    SDibFacts facts;
    if (!ReadDibFacts(dib, facts) || !KnownBitCount(facts.BitCount) ||
        rowBytes < static_cast<size_t>(facts.Width) * 3 || rows == nullptr) {
        return 0;
    }
    const uint8_t* table = dib.data() + kDibHeaderSize;
    const uint8_t* bits = table + facts.TableEntries * 4;
    for (int32_t i = 0; i < facts.Height; ++i) {
        const uint8_t* src = bits + static_cast<size_t>(facts.Height - 1 - i) * facts.RowBytes;
        unsigned char* out = rows[i];
        switch (facts.BitCount) {
            case 16:
                Row555Best(src, facts.Width, out);
                break;
            case 24:
                Row24(src, facts.Width, out);
                break;
            case 32:
                Row32Best(src, facts.Width, out);
                break;
            default:
                IndexedRow(src, table, facts.Width, facts.BitCount, out);
                break;
        }
    }
    return 1;
}

}  // namespace screenImage
