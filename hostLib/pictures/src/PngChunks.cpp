// The PNG chunk walk: every length checked against the bytes left before it is used. It agrees
// with libpng's simplified reader on what a file must hold: the signature, an intact IHDR first,
// whole chunks up to the first IDAT's header (that header is all libpng needs before it reports
// the picture's size); a missing IEND or bytes after it are no error.
#include <libdeflate.h>

#include <cstring>

#include "PngReaders.h"

namespace hostLib {
namespace {

constexpr size_t kSignature = 8;
constexpr size_t kChunkFrame = 12;  // length, type, CRC
// libpng refuses wider or higher pictures (its default limit) before any cap of ours.
constexpr uint32_t kLibpngSideLimit = 1000000;
// Nor does it take an ancillary chunk longer than this (its default allocation limit).
constexpr uint32_t kLibpngChunkLimit = 8000000;
// Gamma values (times 100000) that libpng treats as the sRGB gamma 1/2.2 itself: within 5 % of
// it libpng corrects nothing. A bit narrower here; whatever lies outside goes to libpng.
constexpr uint32_t kSrgbGammaLow = 44000;
constexpr uint32_t kSrgbGammaHigh = 47000;

bool IsType(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

bool IsLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether an ancillary chunk changes what libpng makes of the pixels.
bool OnlyLibpngReads(const uint8_t* chunk, uint32_t length) {
    const uint8_t* type = chunk + 4;
    if (IsType(type, "tRNS") || IsType(type, "cHRM") || IsType(type, "iCCP")) {
        return true;
    }
    if (IsType(type, "gAMA")) {
        const uint32_t gamma = length == 4 ? PngBig32(chunk + 8) : 0;
        return gamma < kSrgbGammaLow || gamma > kSrgbGammaHigh;
    }
    return length > kLibpngChunkLimit;
}

}  // namespace

bool PngCrcMatches(const uint8_t* chunk, uint32_t length) {
    return libdeflate_crc32(0, chunk + 4, size_t{length} + 4) == PngBig32(chunk + 8 + length);
}

EPictureResult ReadPngHeader(const uint8_t* data, size_t size, SPngHeader* header) {
    *header = SPngHeader();
    if (SniffPicture(data, size) != EPictureFormat::kPng) {
        return EPictureResult::kNotPicture;
    }
    const uint8_t* ihdr = data + kSignature;
    if (size - kSignature < kChunkFrame + 13 || PngBig32(ihdr) != 13 || !IsType(ihdr + 4, "IHDR") ||
        !PngCrcMatches(ihdr, 13)) {
        return EPictureResult::kBroken;
    }
    header->Width = PngBig32(ihdr + 8);
    header->Height = PngBig32(ihdr + 12);
    if (header->Width == 0 || header->Height == 0 || header->Width > kLibpngSideLimit ||
        header->Height > kLibpngSideLimit) {
        return EPictureResult::kBroken;
    }
    const uint8_t depth = ihdr[16];
    header->ColourType = ihdr[17];
    const bool compressionFilterInterlace = ihdr[18] == 0 && ihdr[19] == 0 && ihdr[20] == 0;
    const bool ownKind = header->ColourType == 0 || header->ColourType == 2 ||
                         header->ColourType == 4 || header->ColourType == 6;
    if (depth != 8 || !ownKind || !compressionFilterInterlace) {
        return EPictureResult::kOk;  // libpng's (and its checks of these fields)
    }
    size_t at = kSignature + kChunkFrame + 13;
    for (;;) {
        if (size - at < 8) {
            return EPictureResult::kBroken;
        }
        const uint8_t* chunk = data + at;
        const uint32_t length = PngBig32(chunk);
        const uint8_t* type = chunk + 4;
        if (length > 0x7FFFFFFFu ||
            !(IsLetter(type[0]) && IsLetter(type[1]) && IsLetter(type[2]) && IsLetter(type[3]))) {
            return EPictureResult::kBroken;
        }
        if (IsType(type, "IDAT")) {
            header->FirstIdat = at;
            header->OwnReader = true;
            return EPictureResult::kOk;
        }
        if (size - at - 8 < size_t{length} + 4) {
            return EPictureResult::kBroken;
        }
        // A critical chunk other than IDAT here (PLTE, a second IHDR, an early IEND, one that
        // nobody knows) is libpng's to judge; so are the ancillary chunks that change the grey.
        // Ancillary chunks are otherwise skipped unchecked: libpng drops one whose CRC is wrong.
        if ((type[0] & 0x20) == 0 || OnlyLibpngReads(chunk, length)) {
            return EPictureResult::kOk;
        }
        at += kChunkFrame + length;
    }
}

std::vector<SIdatChunk> CollectIdat(const uint8_t* data, size_t size, size_t firstIdat) {
    std::vector<SIdatChunk> chunks;
    for (size_t at = firstIdat; size - at >= kChunkFrame;) {
        const uint32_t length = PngBig32(data + at);
        if (!IsType(data + at + 4, "IDAT") || length > 0x7FFFFFFFu ||
            size - at - kChunkFrame < length) {
            break;
        }
        chunks.push_back({at, length});
        at += kChunkFrame + length;
    }
    return chunks;
}

}  // namespace hostLib
