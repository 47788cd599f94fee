// The two PNG readers behind ReadPngGrey, and the chunk walk that picks one.
//
// Our own reader takes the common case (8-bit grey, RGB, grey and alpha or RGBA, not interlaced,
// no transparency chunk, sRGB gamma): its stream is inflated by libdeflate, which is what makes it
// fast. libpng inflates through zlib, byte stream by byte stream, and on a 12-megapixel picture of
// a QR code that alone takes about as long as finding the code. libpng keeps every other file
// (palettes, other depths, interlacing, transparency, other gammas or chromaticities, odd chunks):
// its results there stay what they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostLib/Pictures.h"

namespace hostLib {

inline uint32_t PngBig32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The CRC at the end of the chunk (its length field at `chunk`, all of it in memory) matches its
// type and data.
bool PngCrcMatches(const uint8_t* chunk, uint32_t length);

// What the chunks before the first IDAT say.
struct SPngHeader {
    uint32_t Width = 0;
    uint32_t Height = 0;
    int ColourType = 0;
    size_t FirstIdat = 0;  // offset of the first IDAT chunk (its length field)
    bool OwnReader = false;
};

// Checks the signature, IHDR and the chunks up to the first IDAT. kOk with OwnReader false hands
// the file to libpng, which then decides about everything after IHDR itself.
EPictureResult ReadPngHeader(const uint8_t* data, size_t size, SPngHeader* header);

// One IDAT chunk's data.
struct SIdatChunk {
    size_t Offset = 0;  // of the chunk's length field
    uint32_t Length = 0;
};

// The complete IDAT chunks that follow each other from the first one on: the run ends at another
// chunk, at the end of the file or at a chunk cut short there.
std::vector<SIdatChunk> CollectIdat(const uint8_t* data, size_t size, size_t firstIdat);

// Our reader, after ReadPngHeader chose it and the picture's size passed the cap.
EPictureResult ReadOwnPng(const uint8_t* data,
                          size_t size,
                          const SPngHeader& header,
                          SGreyPicture* out);

// libpng's simplified reader, composited on white.
EPictureResult ReadLibpng(const uint8_t* data, size_t size, int64_t maxPixels, SGreyPicture* out);

// The grey of one pixel as libpng's simplified reader makes it (grey output, white background).
struct SGreyTables {
    uint8_t ToLinear[256];     // 8-bit sRGB-gamma value to 8-bit linear light (gamma 1/0.45455)
    uint8_t FromLinear[256];   // and back
    uint16_t SrgbLinear[256];  // sRGB curve to 16-bit linear light, for the RGBA composite
    uint32_t SrgbBounds[256];  // the least composite (linear x 255) that rounds to each value
};
const SGreyTables& GreyTables();

// One unfiltered row of width pixels of a colour type with colour or alpha (2, 4 or 6) to grey.
void GreyRow(int colourType, const uint8_t* row, size_t width, uint8_t* grey);

}  // namespace hostLib
