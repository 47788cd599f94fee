// The row converters of the DIB's 16-bit and 32-bit pixels, one per instruction width.
#include "PixelRows.h"

#include <bit>
#include <cstring>

#include "screenImage/ScreenImage.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace screenImage::pixelRows {

namespace {

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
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

// The plain loop: rgb(p) gives the pixel at p as R, G, B in the low 24 bits; four at a time,
// then one by one.
template <int kBytes, class Rgb>
void PlainRow(const uint8_t* src, int32_t width, unsigned char* out, Rgb rgb) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4, src += 4 * kBytes, out += 12) {
        const uint32_t four[4] = {rgb(src), rgb(src + kBytes), rgb(src + 2 * kBytes),
                                  rgb(src + 3 * kBytes)};
        StoreFour(four, out);
    }
    for (; x < width; ++x, src += kBytes, out += 3) {
        StoreOne(rgb(src), out);
    }
}

void Row555Plain(const uint8_t* src, int32_t width, unsigned char* out) {
    static const SExpand555 expand;
    const uint8_t* e = expand.Values;
    PlainRow<2>(src, width, out, [e](const uint8_t* p) {
        const unsigned word = Read16(p);
        return uint32_t{e[(word >> 10) & 31u]} | uint32_t{e[(word >> 5) & 31u]} << 8 |
               uint32_t{e[word & 31u]} << 16;
    });
}

// Bytes B, G, R and a fourth byte to R, G, B: the pixel read as one little-endian word, whose
// byte swap shifted down is R, G, B in memory order.
void Row32Plain(const uint8_t* src, int32_t width, unsigned char* out) {
    PlainRow<4>(src, width, out, [](const uint8_t* p) {
        uint32_t pixel;
        std::memcpy(&pixel, p, 4);
        return __builtin_bswap32(pixel) >> 8;
    });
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
    Row32Plain(src, width - x, out);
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
    Row555Plain(src, width - x, out);
}

// Sixteen 5-5-5 words at a time with AVX2. Each channel is expanded as a byte: v * 8 + 8 with
// saturation is (v + 1) * 8 for 1..30 and 255 for 31, and a zero channel stays 0. Red and green
// share one register (red in the low byte of each word, green in the high byte), blue has its
// own; interleaved as 32-bit R, G, B, 0 pixels, each run of four is packed into 12 bytes, and
// the sixteen pixels' 48 bytes are stored in two writes.
__attribute__((target("avx2"))) inline __m256i Expand5Bytes(__m256i v) {
    const __m256i e = _mm256_adds_epu8(_mm256_slli_epi16(v, 3), _mm256_set1_epi8(8));
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()), e);
}

__attribute__((target("avx2"))) void Row555Wide(const uint8_t* src,
                                                int32_t width,
                                                unsigned char* out) {
    const __m256i five = _mm256_set1_epi16(31);
    const __m256i pack = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    // Output words 0-7 are low 0-2, high 0-2, low 4-5; words 8-11 are low 6, high 4-6.
    const __m256i firstLow = _mm256_setr_epi32(0, 1, 2, 0, 0, 0, 4, 5);
    const __m256i firstHigh = _mm256_setr_epi32(0, 0, 0, 0, 1, 2, 0, 0);
    const __m256i lastLow = _mm256_setr_epi32(6, 0, 0, 0, 0, 0, 0, 0);
    const __m256i lastHigh = _mm256_setr_epi32(0, 4, 5, 6, 0, 0, 0, 0);
    int32_t x = 0;
    for (; x + 16 <= width; x += 16, src += 32, out += 48) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i red = _mm256_and_si256(_mm256_srli_epi16(words, 10), five);
        const __m256i green = _mm256_and_si256(_mm256_srli_epi16(words, 5), five);
        const __m256i rg = Expand5Bytes(_mm256_or_si256(red, _mm256_slli_epi16(green, 8)));
        const __m256i b = Expand5Bytes(_mm256_and_si256(words, five));
        // Per 128-bit half, packed to twelve bytes: pixels 0-3 and 8-11 in the low unpack, 4-7
        // and 12-15 in the high; their three words each are then put in order across the halves.
        const __m256i low = _mm256_shuffle_epi8(_mm256_unpacklo_epi16(rg, b), pack);
        const __m256i high = _mm256_shuffle_epi8(_mm256_unpackhi_epi16(rg, b), pack);
        const __m256i first =
            _mm256_blend_epi32(_mm256_permutevar8x32_epi32(low, firstLow),
                               _mm256_permutevar8x32_epi32(high, firstHigh), 0b00111000);
        const __m256i last =
            _mm256_blend_epi32(_mm256_permutevar8x32_epi32(low, lastLow),
                               _mm256_permutevar8x32_epi32(high, lastHigh), 0b00001110);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm256_castsi256_si128(last));
    }
    Row555Shuffled(src, width - x, out);
}

// Thirty-two 5-5-5 words at a time with AVX-512: the channels expanded as in Row555Wide, then
// the 96 output bytes picked straight from the red-green and the blue registers by two byte
// permutes across both (output byte 3p + c is red 2p, green 2p + 1 or blue 64 + 2p).
struct SPermutes {
    alignas(64) uint8_t First[64];
    alignas(64) uint8_t Last[64];
};

constexpr SPermutes Permutes555() {
    SPermutes p{};
    for (int j = 0; j < 128; ++j) {
        const int pixel = j / 3;
        const int channel = j % 3;
        const int from = j >= 96 ? 0 : channel == 2 ? 64 + 2 * pixel : 2 * pixel + channel;
        (j < 64 ? p.First[j] : p.Last[j - 64]) = static_cast<uint8_t>(from);
    }
    return p;
}

// Sixteen B, G, R, X pixels to 48 bytes: output byte 3p + c is byte 4p + 2 - c.
constexpr SPermutes Permutes32() {
    SPermutes p{};
    for (int j = 0; j < 64; ++j) {
        p.First[j] = static_cast<uint8_t>(j >= 48 ? 0 : 4 * (j / 3) + 2 - j % 3);
    }
    return p;
}

constexpr SPermutes kPermutes555 = Permutes555();
constexpr SPermutes kPermutes32 = Permutes32();

#define QV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

QV_AVX512 inline __m512i Expand5Bytes512(__m512i v) {
    const __mmask64 nonZero = _mm512_test_epi8_mask(v, v);
    return _mm512_maskz_adds_epu8(nonZero, _mm512_slli_epi16(v, 3), _mm512_set1_epi8(8));
}

QV_AVX512 void Row555Widest(const uint8_t* src, int32_t width, unsigned char* out) {
    const __m512i five = _mm512_set1_epi16(31);
    const __m512i first = _mm512_load_si512(kPermutes555.First);
    const __m512i last = _mm512_load_si512(kPermutes555.Last);
    constexpr __mmask64 kThirtyTwo = 0xFFFFFFFFu;
    int32_t x = 0;
    for (; x + 32 <= width; x += 32, src += 64, out += 96) {
        const __m512i words = _mm512_loadu_si512(src);
        const __m512i red = _mm512_and_si512(_mm512_srli_epi16(words, 10), five);
        const __m512i green = _mm512_and_si512(_mm512_srli_epi16(words, 5), five);
        const __m512i rg = Expand5Bytes512(_mm512_or_si512(red, _mm512_slli_epi16(green, 8)));
        const __m512i b = Expand5Bytes512(_mm512_and_si512(words, five));
        _mm512_storeu_si512(out, _mm512_permutex2var_epi8(rg, first, b));
        _mm512_mask_storeu_epi8(out + 64, kThirtyTwo, _mm512_permutex2var_epi8(rg, last, b));
    }
    Row555Wide(src, width - x, out);
}

QV_AVX512 void Row32Widest(const uint8_t* src, int32_t width, unsigned char* out) {
    const __m512i order = _mm512_load_si512(kPermutes32.First);
    constexpr __mmask64 kFortyEight = (__mmask64{1} << 48) - 1;
    int32_t x = 0;
    for (; x + 16 <= width; x += 16, src += 64, out += 48) {
        const __m512i pixels = _mm512_loadu_si512(src);
        _mm512_mask_storeu_epi8(out, kFortyEight, _mm512_permutex2var_epi8(pixels, order, pixels));
    }
    Row32Shuffled(src, width - x, out);
}

#undef QV_AVX512
#endif

}  // namespace

EWidth Widest() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) {
        return EWidth::kAvx512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return EWidth::kAvx2;
    }
    if (__builtin_cpu_supports("ssse3")) {
        return EWidth::kSsse3;
    }
#endif
    return EWidth::kScalar;
}

void Row555(EWidth use, const uint8_t* src, int32_t width, unsigned char* out) {
    switch (use) {
#if defined(__x86_64__)
        case EWidth::kAvx512:
            return Row555Widest(src, width, out);
        case EWidth::kAvx2:
            return Row555Wide(src, width, out);
        case EWidth::kSsse3:
            return Row555Shuffled(src, width, out);
#endif
        default:
            return Row555Plain(src, width, out);
    }
}

void Row32(EWidth use, const uint8_t* src, int32_t width, unsigned char* out) {
    switch (use) {
#if defined(__x86_64__)
        case EWidth::kAvx512:
            return Row32Widest(src, width, out);
        case EWidth::kAvx2:
        case EWidth::kSsse3:
            return Row32Shuffled(src, width, out);
#endif
        default:
            return Row32Plain(src, width, out);
    }
}

}  // namespace screenImage::pixelRows
