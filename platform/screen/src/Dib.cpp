// The packed DIB's layout and its conversion into RGB rows.
#include <bit>
#include <cstring>
#include <limits>

#include "PixelRows.h"
#include "screenImage/ScreenImage.h"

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
    static const pixelRows::EWidth use = pixelRows::Widest();
    for (int32_t i = 0; i < facts.Height; ++i) {
        const uint8_t* src = bits + static_cast<size_t>(facts.Height - 1 - i) * facts.RowBytes;
        unsigned char* out = rows[i];
        switch (facts.BitCount) {
            case 16:
                pixelRows::Row555(use, src, facts.Width, out);
                break;
            case 24:
                Row24(src, facts.Width, out);
                break;
            case 32:
                pixelRows::Row32(use, src, facts.Width, out);
                break;
            default:
                IndexedRow(src, table, facts.Width, facts.BitCount, out);
                break;
        }
    }
    return 1;
}

}  // namespace screenImage
