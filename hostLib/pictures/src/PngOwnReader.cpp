// Our PNG reader for the common case: the IDAT data inflated by libdeflate in one call into a
// buffer of exactly the filtered rows' size, each row unfiltered beside it (grey rows straight
// into the pixels) and turned to grey.
//
// The stream must fill the rows exactly: a short stream, bad data, a wrong Adler-32 or more rows
// than the header announces refuse the picture. A CRC is checked for every IDAT chunk the stream
// was read from; chunks after the stream's end are not looked at (as libpng does not).
#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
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

// Sixteen bytes added lane by lane (each wrapping on its own), for the Up filter: a picture of a
// code on a plain field is mostly Up rows, and the compiler leaves a byte loop a byte loop at -O2.
using Lanes = uint8_t __attribute__((vector_size(16)));

// Undoes one row's filter from `in` into `out`; `up` is the row above, unfiltered (zeros for the
// first). The three never overlap.
bool UnfilterRow(uint8_t filter,
                 const uint8_t* __restrict in,
                 uint8_t* __restrict out,
                 const uint8_t* __restrict up,
                 size_t length,
                 size_t bpp) {
    switch (filter) {
        case 0:
            std::memcpy(out, in, length);
            return true;
        case 1:
            std::memcpy(out, in, bpp);
            for (size_t i = bpp; i < length; ++i) {
                out[i] = static_cast<uint8_t>(in[i] + out[i - bpp]);
            }
            return true;
        case 2: {
            size_t i = 0;
            for (; i + sizeof(Lanes) <= length; i += sizeof(Lanes)) {
                Lanes sum;
                Lanes above;
                std::memcpy(&sum, in + i, sizeof sum);
                std::memcpy(&above, up + i, sizeof above);
                sum += above;
                std::memcpy(out + i, &sum, sizeof sum);
            }
            for (; i < length; ++i) {
                out[i] = static_cast<uint8_t>(in[i] + up[i]);
            }
            return true;
        }
        case 3:
            for (size_t i = 0; i < bpp; ++i) {
                out[i] = static_cast<uint8_t>(in[i] + up[i] / 2);
            }
            for (size_t i = bpp; i < length; ++i) {
                out[i] = static_cast<uint8_t>(in[i] + (out[i - bpp] + up[i]) / 2);
            }
            return true;
        case 4:
            for (size_t i = 0; i < bpp; ++i) {
                out[i] = static_cast<uint8_t>(in[i] + up[i]);  // PaethOf(0, b, 0) is b
            }
            for (size_t i = bpp; i < length; ++i) {
                out[i] = static_cast<uint8_t>(in[i] + PaethOf(out[i - bpp], up[i], up[i - bpp]));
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
    std::unique_ptr<libdeflate_decompressor, SDecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor || stream == nullptr) {
        return EPictureResult::kBroken;
    }
    const size_t bpp = PngChannelsOf(header.ColourType);
    const size_t width = header.Width;
    const size_t stride = 1 + width * bpp;
    PixelBytes rows(stride * header.Height);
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
    // Grey rows are unfiltered straight into the pixels; the other kinds into two rows that take
    // turns as the row above.
    const size_t length = stride - 1;
    const std::vector<uint8_t> zeros(length, 0);
    std::vector<uint8_t> turns(header.ColourType == 0 ? 0 : 2 * length);
    const uint8_t* up = zeros.data();
    for (size_t y = 0; y < header.Height; ++y) {
        const uint8_t* row = rows.data() + y * stride;
        uint8_t* grey = pixels.data() + y * width;
        uint8_t* unfiltered = header.ColourType == 0 ? grey : turns.data() + (y % 2) * length;
        if (!UnfilterRow(row[0], row + 1, unfiltered, up, length, bpp)) {
            return EPictureResult::kBroken;
        }
        if (header.ColourType != 0) {
            GreyRow(header.ColourType, unfiltered, width, grey);
        }
        up = unfiltered;
    }
    out->Width = static_cast<int>(header.Width);
    out->Height = static_cast<int>(header.Height);
    out->Pixels = std::move(pixels);
    return EPictureResult::kOk;
}

}  // namespace hostLib
