// The picture's format from its signature, and a file read under a size that a picture of the cap
// can take (so a huge file is refused before it is read).
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "hostLib/Pictures.h"

namespace hostLib {

const char* PictureResultText(EPictureResult result) {
    switch (result) {
        case EPictureResult::kOk:
            return "ok";
        case EPictureResult::kNotPicture:
            return "not a picture";
        case EPictureResult::kTooLarge:
            return "too large";
        case EPictureResult::kBroken:
            return "broken";
    }
    return "?";
}

EPictureFormat SniffPicture(const uint8_t* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::equal(kPng, kPng + 8, data)) {
        return EPictureFormat::kPng;
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return EPictureFormat::kJpeg;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        return EPictureFormat::kBmp;
    }
    return EPictureFormat::kUnknown;
}

EPictureResult ReadPictureGrey(const uint8_t* data,
                               size_t size,
                               int64_t maxPixels,
                               SGreyPicture* out) {
    switch (SniffPicture(data, size)) {
        case EPictureFormat::kPng:
            return ReadPngGrey(data, size, maxPixels, out);
        case EPictureFormat::kJpeg:
            return ReadJpegGrey(data, size, maxPixels, out);
        case EPictureFormat::kBmp:
            return ReadBmpGrey(data, size, maxPixels, out);
        case EPictureFormat::kUnknown:
            break;
    }
    *out = SGreyPicture();
    return EPictureResult::kNotPicture;
}

EPictureResult ReadPictureFile(const std::string& path, int64_t maxPixels, SGreyPicture* out) {
    *out = SGreyPicture();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        return EPictureResult::kNotPicture;
    }
    struct stat facts {};
    if (fstat(fileno(file.get()), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        return EPictureResult::kNotPicture;
    }
    // The largest file a picture of the cap can be: four bytes a pixel and room for headers.
    const int64_t limit = maxPixels * 4 + (1 << 20);
    if (facts.st_size > limit) {
        return EPictureResult::kTooLarge;
    }
    // Filled by the read below (or refused when it reads short).
    std::vector<uint8_t, SUninitialisedAllocator<uint8_t>> bytes(
        static_cast<size_t>(facts.st_size));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        return EPictureResult::kBroken;
    }
    return ReadPictureGrey(bytes.data(), bytes.size(), maxPixels, out);
}

}  // namespace hostLib
