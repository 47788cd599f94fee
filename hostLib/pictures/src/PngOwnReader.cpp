// Our PNG reader for the common case: the IDAT data inflated by libdeflate in one call into a
// buffer of exactly the filtered rows' size, the rows unfiltered in place and turned to grey.
//
// The stream must fill the rows exactly: a short stream, bad data, a wrong Adler-32 or more rows
// than the header announces refuse the picture. A CRC is checked for every IDAT chunk the stream
// was read from; chunks after the stream's end are not looked at (as libpng does not).
#include <libdeflate.h>

#include <cstdlib>
#include <memory>

#include "PngReaders.h"

namespace hostLib {
namespace {

constexpr size_t kIdatHead = 8;  // length and type

size_t PngChannelsOf(int colourType) {
    switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

struct SDecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The chunks holding the stream's first `used` bytes have their CRC right.
bool IdatCrcsMatch(const uint8_t* data, const std::vector<SIdatChunk>& chunks, size_t used) {
    size_t start = 0;
    for (const SIdatChunk& chunk : chunks) {
        if (start >= used) {
            break;
        }
        if (!PngCrcMatches(data + chunk.Offset, chunk.Length)) {
            return false;
        }
        start += chunk.Length;
    }
    return true;
}

uint8_t PaethOf(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes one row's filter in place; `up` is the row above, unfiltered (zeros for the first).
bool UnfilterRow(uint8_t filter, uint8_t* row, const uint8_t* up, size_t length, size_t bpp) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (size_t i = bpp; i < length; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
            }
            return true;
        case 2:
            for (size_t i = 0; i < length; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + up[i]);
            }
            return true;
        case 3:
            for (size_t i = 0; i < bpp; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + up[i] / 2);
            }
            for (size_t i = bpp; i < length; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + (row[i - bpp] + up[i]) / 2);
            }
            return true;
        case 4:
            for (size_t i = 0; i < bpp; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + up[i]);  // PaethOf(0, b, 0) is b
            }
            for (size_t i = bpp; i < length; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + PaethOf(row[i - bpp], up[i], up[i - bpp]));
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

EPictureResult ReadOwnPng(const uint8_t* data,
                          size_t size,
                          const SPngHeader& header,
                          SGreyPicture* out) {
    const std::vector<SIdatChunk> chunks = CollectIdat(data, size, header.FirstIdat);
    // One chunk is inflated where it lies; several are joined first.
    std::vector<uint8_t> joined;
    const uint8_t* stream = nullptr;
    size_t streamSize = 0;
    if (chunks.size() == 1) {
        stream = data + chunks[0].Offset + kIdatHead;
        streamSize = chunks[0].Length;
    } else if (chunks.size() > 1) {
        for (const SIdatChunk& chunk : chunks) {
            streamSize += chunk.Length;
        }
        joined.reserve(streamSize);
        for (const SIdatChunk& chunk : chunks) {
            const uint8_t* from = data + chunk.Offset + kIdatHead;
            joined.insert(joined.end(), from, from + chunk.Length);
        }
        stream = joined.data();
    }
    const size_t bpp = PngChannelsOf(header.ColourType);
    const size_t width = header.Width;
    const size_t stride = 1 + width * bpp;
    PixelBytes rows(stride * header.Height);
    std::unique_ptr<libdeflate_decompressor, SDecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor || stream == nullptr) {
        return EPictureResult::kBroken;
    }
    size_t used = 0;
    size_t written = 0;
    // Output beyond the buffer's end is LIBDEFLATE_INSUFFICIENT_SPACE; a short stream reports
    // fewer bytes written.
    if (libdeflate_zlib_decompress_ex(decompressor.get(), stream, streamSize, rows.data(),
                                      rows.size(), &used, &written) != LIBDEFLATE_SUCCESS ||
        written != rows.size() || !IdatCrcsMatch(data, chunks, used)) {
        return EPictureResult::kBroken;
    }
    PixelBytes pixels(width * header.Height);
    const std::vector<uint8_t> zeros(stride - 1, 0);
    const uint8_t* up = zeros.data();
    for (size_t y = 0; y < header.Height; ++y) {
        uint8_t* row = rows.data() + y * stride;
        if (!UnfilterRow(row[0], row + 1, up, stride - 1, bpp)) {
            return EPictureResult::kBroken;
        }
        GreyRow(header.ColourType, row + 1, width, pixels.data() + y * width);
        up = row + 1;
    }
    out->Width = static_cast<int>(header.Width);
    out->Height = static_cast<int>(header.Height);
    out->Pixels = std::move(pixels);
    return EPictureResult::kOk;
}

}  // namespace hostLib
