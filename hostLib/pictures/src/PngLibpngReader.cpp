// The PNG files our own reader leaves (palettes, other depths, interlacing, transparency, other
// gammas), read through libpng's simplified interface, which reports errors as results (no longjmp
// through our frames): the header first, the size checked, then the pixels composited on white.
#include <png.h>

#include <cstring>

#include "PngReaders.h"

namespace hostLib {

EPictureResult ReadLibpng(const uint8_t* data, size_t size, int64_t maxPixels, SGreyPicture* out) {
    *out = SGreyPicture();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0) {
        png_image_free(&image);
        return size >= 8 && png_sig_cmp(data, 0, 8) == 0 ? EPictureResult::kBroken
                                                         : EPictureResult::kNotPicture;
    }
    if (image.width == 0 || image.height == 0) {
        png_image_free(&image);
        return EPictureResult::kBroken;
    }
    if (static_cast<int64_t>(image.width) * image.height > maxPixels) {
        png_image_free(&image);
        return EPictureResult::kTooLarge;
    }
    image.format = PNG_FORMAT_GRAY;
    PixelBytes pixels(static_cast<size_t>(image.width) * image.height);
    const png_color white{255, 255, 255};
    if (png_image_finish_read(&image, &white, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return EPictureResult::kBroken;
    }
    out->Width = static_cast<int>(image.width);
    out->Height = static_cast<int>(image.height);
    out->Pixels = std::move(pixels);
    return EPictureResult::kOk;
}

}  // namespace hostLib
