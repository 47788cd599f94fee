// Feeds arbitrary bytes to the three picture readers (PNG, JPEG, BMP) and to the reader that picks
// one by the signature. Whatever comes: no crash, no read outside the input, and either a refusal
// with nothing kept or grey pixels of exactly the announced size within the cap.
#include <cstdint>
#include <cstdlib>

#include "hostLib/Pictures.h"

namespace {

// A small cap keeps each run's memory low; the checks are the same at any cap.
constexpr int64_t kCap = 1 << 20;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckPicture(hostLib::EPictureResult result, const hostLib::SGreyPicture& picture) {
    if (result != hostLib::EPictureResult::kOk) {
        Check(picture.Width == 0 && picture.Height == 0 && picture.Pixels.empty());
        return;
    }
    Check(picture.Width > 0 && picture.Height > 0);
    Check(static_cast<int64_t>(picture.Width) * picture.Height <= kCap);
    Check(picture.Pixels.size() == static_cast<size_t>(picture.Width) * picture.Height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hostLib::SGreyPicture picture;
    CheckPicture(hostLib::ReadPngGrey(data, size, kCap, &picture), picture);
    CheckPicture(hostLib::ReadJpegGrey(data, size, kCap, &picture), picture);
    CheckPicture(hostLib::ReadBmpGrey(data, size, kCap, &picture), picture);
    CheckPicture(hostLib::ReadPictureGrey(data, size, kCap, &picture), picture);
    return 0;
}
