// Picture files read into 8-bit grey pixels (luminance, one byte per pixel, rows top-down) for the
// QR decoder: PNG through a reader of our own over libdeflate (libpng for the kinds it leaves:
// palettes, other depths, interlacing, transparency), JPEG through libjpeg-turbo, BMP through a
// reader of our own.
//
// Every reader takes the width and height from the file's header and refuses the picture before it
// decodes any pixel when the header is inconsistent or announces more pixels than the cap, so a
// huge or forged file never makes us allocate more than the cap. A picture that cannot be read
// whole (truncated, a corrupt stream) is refused too: no half-decoded pixels are handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hostLib {

enum class EPictureResult {
    kOk,
    kNotPicture,  // no PNG, JPEG or BMP signature, or a file that cannot be opened
    kTooLarge,    // the header announces more pixels than the cap (or the file is too large)
    kBroken,      // the header is inconsistent, the data is truncated or corrupt
};

const char* PictureResultText(EPictureResult result);

// Leaves the bytes of a resize uninitialised: a reader writes every pixel of the pictures it hands
// on, so zero-filling up to 16 MB first would only double the writes (and take the fresh pages'
// faults in a pass of its own). assign() and a value given to resize() still fill.
template <class T>
struct SUninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = SUninitialisedAllocator<U>;
    };
    SUninitialisedAllocator() = default;
    template <class U>
    SUninitialisedAllocator(const SUninitialisedAllocator<U>&) noexcept {}
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            ::new (static_cast<void*>(at)) U;
        } else {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    }
};

using PixelBytes = std::vector<uint8_t, SUninitialisedAllocator<uint8_t>>;

struct SGreyPicture {
    int Width = 0;
    int Height = 0;
    PixelBytes Pixels;  // Width * Height bytes, row after row
};

// The largest picture (in pixels) the readers decode: 16 megapixels. A QR code in a 12-megapixel
// picture is read from its file in about 35-40 ms (JPEG or PNG alike) on a warm heap, and in about
// half a second when every buffer is fresh memory, whose page faults then cost more than the
// decoding (bench/qr_decode); one at the cap takes a third more, still within a second. 16 MB of
// grey pixels is the most a chosen file makes us hold, and while a PNG is read its inflated rows
// besides (one to four bytes a pixel, as its colour type has channels: at most 64 MB).
inline constexpr int64_t kMaxPicturePixels = 16 * 1024 * 1024;

// The format named by the first bytes.
enum class EPictureFormat { kUnknown, kPng, kJpeg, kBmp };
EPictureFormat SniffPicture(const uint8_t* data, size_t size);

// Reads a picture in memory; on anything but kOk *out is left empty.
EPictureResult ReadPngGrey(const uint8_t* data, size_t size, int64_t maxPixels, SGreyPicture* out);
EPictureResult ReadJpegGrey(const uint8_t* data, size_t size, int64_t maxPixels, SGreyPicture* out);
EPictureResult ReadBmpGrey(const uint8_t* data, size_t size, int64_t maxPixels, SGreyPicture* out);
// Picks the reader by the signature.
EPictureResult ReadPictureGrey(const uint8_t* data,
                               size_t size,
                               int64_t maxPixels,
                               SGreyPicture* out);
// Reads the file (at most a size that a picture of maxPixels can take) and then the picture.
EPictureResult ReadPictureFile(const std::string& path, int64_t maxPixels, SGreyPicture* out);

// The luminance of an sRGB colour as the readers compute it.
inline uint8_t GreyOf(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint8_t>((red * 306 + green * 601 + blue * 117 + 512) >> 10);
}

}  // namespace hostLib
