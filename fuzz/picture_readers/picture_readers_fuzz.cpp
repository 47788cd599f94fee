// Feeds arbitrary bytes to the three picture readers (PNG, JPEG, BMP) and to the reader that picks
// one by the signature. Whatever comes: no crash, no read outside the input, and either a refusal
// with nothing kept or grey pixels of exactly the announced size within the cap. A PNG that our
// own reader takes is read by libpng too: what ours reads, libpng reads to the same grey (RGBA
// within one step); ours may refuse more (a stream longer than the rows, which libpng lets pass).
// That check runs a second time on the input with every chunk's CRC made right, so that the
// fuzzer's changes reach the inflating, the filters and the grey instead of a CRC refusal.
#include <libdeflate.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "PngReaders.h"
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

// Our PNG reader against libpng's on the files ours takes.
void CheckAgainstLibpng(const uint8_t* data, size_t size) {
    hostLib::SPngHeader header;
    if (hostLib::ReadPngHeader(data, size, &header) != hostLib::EPictureResult::kOk ||
        !header.OwnReader) {
        return;
    }
    hostLib::SGreyPicture ours;
    hostLib::SGreyPicture theirs;
    const hostLib::EPictureResult ourResult = hostLib::ReadPngGrey(data, size, kCap, &ours);
    const hostLib::EPictureResult theirResult = hostLib::ReadLibpng(data, size, kCap, &theirs);
    if (ourResult == hostLib::EPictureResult::kBroken) {
        return;
    }
    Check(ourResult == theirResult);
    Check(ours.Pixels.size() == theirs.Pixels.size());
    const int tolerance = header.ColourType == 6 ? 1 : 0;
    for (size_t i = 0; i < ours.Pixels.size(); ++i) {
        Check(std::abs(ours.Pixels[i] - theirs.Pixels[i]) <= tolerance);
    }
}

// The bytes with the CRC of each whole chunk after the signature recomputed.
std::vector<uint8_t> WithRightCrcs(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    for (size_t at = 8; size >= 12 && at <= size - 12;) {
        const uint32_t length = hostLib::PngBig32(&bytes[at]);
        if (length > size - 12 - at) {
            break;
        }
        const uint32_t crc = libdeflate_crc32(0, &bytes[at + 4], size_t{length} + 4);
        for (int k = 0; k < 4; ++k) {
            bytes[at + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        }
        at += 12 + size_t{length};
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hostLib::SGreyPicture picture;
    CheckPicture(hostLib::ReadPngGrey(data, size, kCap, &picture), picture);
    CheckPicture(hostLib::ReadJpegGrey(data, size, kCap, &picture), picture);
    CheckPicture(hostLib::ReadBmpGrey(data, size, kCap, &picture), picture);
    CheckPicture(hostLib::ReadPictureGrey(data, size, kCap, &picture), picture);
    CheckAgainstLibpng(data, size);
    const std::vector<uint8_t> fixed = WithRightCrcs(data, size);
    CheckAgainstLibpng(fixed.data(), fixed.size());
    return 0;
}
