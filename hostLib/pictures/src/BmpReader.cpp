// BMP files of Windows (BITMAPINFOHEADER and its later versions): uncompressed 1, 4, 8, 24 and 32
// bits per pixel, and 32 bits with bit-field masks. The header, the palette and the extent of the
// pixel rows are all checked against the file before a pixel is read.
#include <cstring>
#include <limits>

#include "hostLib/Pictures.h"

namespace hostLib {
namespace {

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;

uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// One channel of a bit-field pixel scaled to 0-255 (0 for an empty mask).
unsigned Channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const uint32_t top = mask >> shift;
    const uint32_t value = (pixel & mask) >> shift;
    return static_cast<unsigned>((static_cast<uint64_t>(value) * 255 + top / 2) / top);
}

struct SBmpLayout {
    int Width = 0;
    int Height = 0;
    bool TopDown = false;
    int Bits = 0;
    uint32_t Compression = kRgb;
    uint32_t Masks[3] = {0, 0, 0};  // red, green, blue
    size_t Offset = 0;              // of the first pixel row in the file
    size_t Stride = 0;              // bytes per row, padded to four
    const uint8_t* Palette = nullptr;
    uint32_t Colours = 0;
};

EPictureResult ReadLayout(const uint8_t* data, size_t size, int64_t maxPixels, SBmpLayout& l) {
    if (size < kFileHeader + 4 || data[0] != 'B' || data[1] != 'M') {
        return EPictureResult::kNotPicture;
    }
    const uint32_t headerSize = U32(data + kFileHeader);
    if (headerSize < kInfoHeader || headerSize > size - kFileHeader) {
        return EPictureResult::kBroken;
    }
    const uint8_t* h = data + kFileHeader;
    const int32_t width = static_cast<int32_t>(U32(h + 4));
    const int32_t height = static_cast<int32_t>(U32(h + 8));
    l.Bits = U16(h + 14);
    l.Compression = U32(h + 16);
    if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min() ||
        U16(h + 12) != 1) {
        return EPictureResult::kBroken;
    }
    l.Width = width;
    l.Height = height < 0 ? -height : height;
    l.TopDown = height < 0;
    if (static_cast<int64_t>(l.Width) * l.Height > maxPixels) {
        return EPictureResult::kTooLarge;
    }
    const bool paletted = l.Bits == 1 || l.Bits == 4 || l.Bits == 8;
    if (l.Compression == kBitFields) {
        if (l.Bits != 32) {
            return EPictureResult::kBroken;
        }
        // The masks follow a 40-byte header, or are part of a later version's header.
        if (headerSize == kInfoHeader) {
            if (size < kFileHeader + kInfoHeader + 12) {
                return EPictureResult::kBroken;
            }
            for (int k = 0; k < 3; ++k) {
                l.Masks[k] = U32(h + kInfoHeader + 4 * k);
            }
        } else if (headerSize >= 52) {
            for (int k = 0; k < 3; ++k) {
                l.Masks[k] = U32(h + kInfoHeader + 4 * k);
            }
        } else {
            return EPictureResult::kBroken;
        }
    } else if (l.Compression != kRgb || (!paletted && l.Bits != 24 && l.Bits != 32)) {
        return EPictureResult::kBroken;
    }
    if (paletted) {
        const uint32_t maxColours = 1u << l.Bits;
        const uint32_t used = U32(h + 32);
        l.Colours = used == 0 ? maxColours : used;
        if (l.Colours > maxColours) {
            return EPictureResult::kBroken;
        }
        const size_t paletteAt = kFileHeader + headerSize;
        if (size - paletteAt < static_cast<size_t>(l.Colours) * 4) {
            return EPictureResult::kBroken;
        }
        l.Palette = data + paletteAt;
    }
    l.Stride = ((static_cast<size_t>(l.Width) * l.Bits + 31) / 32) * 4;
    l.Offset = U32(data + 10);
    if (l.Offset > size || (size - l.Offset) / l.Stride < static_cast<size_t>(l.Height)) {
        return EPictureResult::kBroken;  // the rows do not fit: a truncated file
    }
    return EPictureResult::kOk;
}

uint8_t PixelGrey(const SBmpLayout& l, const uint8_t* row, int x) {
    switch (l.Bits) {
        case 24:
            return GreyOf(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        case 32: {
            const uint8_t* p = row + 4 * x;
            if (l.Compression == kBitFields) {
                const uint32_t pixel = U32(p);
                return GreyOf(Channel(pixel, l.Masks[0]), Channel(pixel, l.Masks[1]),
                              Channel(pixel, l.Masks[2]));
            }
            return GreyOf(p[2], p[1], p[0]);
        }
        default: {
            const int perByte = 8 / l.Bits;
            const int shift = 8 - l.Bits * (x % perByte + 1);
            const uint32_t index = (row[x / perByte] >> shift) & ((1u << l.Bits) - 1);
            if (index >= l.Colours) {
                return 0;
            }
            const uint8_t* c = l.Palette + 4 * index;
            return GreyOf(c[2], c[1], c[0]);
        }
    }
}

}  // namespace

EPictureResult ReadBmpGrey(const uint8_t* data, size_t size, int64_t maxPixels, SGreyPicture* out) {
    *out = SGreyPicture();
    SBmpLayout layout;
    const EPictureResult checked = ReadLayout(data, size, maxPixels, layout);
    if (checked != EPictureResult::kOk) {
        return checked;
    }
    out->Width = layout.Width;
    out->Height = layout.Height;
    out->Pixels.resize(static_cast<size_t>(layout.Width) * layout.Height);
    for (int y = 0; y < layout.Height; ++y) {
        const int fileRow = layout.TopDown ? y : layout.Height - 1 - y;
        const uint8_t* row = data + layout.Offset + layout.Stride * fileRow;
        uint8_t* target = out->Pixels.data() + static_cast<size_t>(y) * layout.Width;
        for (int x = 0; x < layout.Width; ++x) {
            target[x] = PixelGrey(layout, row, x);
        }
    }
    return EPictureResult::kOk;
}

}  // namespace hostLib
