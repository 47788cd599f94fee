// PNG to grey: the chunks before the first IDAT pick the reader (ours over libdeflate for the
// common case, libpng for the rest); the picture's size is held against the cap before either
// allocates a pixel or inflates a byte.
#include "PngReaders.h"

namespace hostLib {

EPictureResult ReadPngGrey(const uint8_t* data, size_t size, int64_t maxPixels, SGreyPicture* out) {
    *out = SGreyPicture();
    SPngHeader header;
    const EPictureResult result = ReadPngHeader(data, size, &header);
    if (result != EPictureResult::kOk) {
        return result;
    }
    if (!header.OwnReader) {
        return ReadLibpng(data, size, maxPixels, out);
    }
    if (static_cast<int64_t>(header.Width) * header.Height > maxPixels) {
        return EPictureResult::kTooLarge;
    }
    return ReadOwnPng(data, size, header, out);
}

}  // namespace hostLib
