// QR codes in picture files (BMP, JPEG, PNG), read with zxing-cpp.
//
//   hostLib::QRcodeImage image(path);
//   image.GetImageData();                       // reads the picture and decodes its QR code
//   ... copy GetSide() rows of GetModuleRows() ...
//   hostLib::ContentDecoder decoder(image);
//   decoder.DecodeData(image.GetSide(), image.GetVersion(), rows);
//   std::string text = decoder.GetResult();     // empty when nothing could be read
//
// zxing-cpp decodes the pixels in one call and gives neither the module matrix nor the symbol's
// version: QRcodeImage keeps the decoded text, its version is 0 and its module rows stay empty,
// and ContentDecoder::DecodeData hands the picture's text on. The calls keep the two-step form of
// the callers. The picture is refused before any pixel is decoded when its header announces more
// than kMaxPicturePixels pixels; a picture that cannot be read whole gives the empty text.
#pragma once

#include <cstdint>
#include <string>

#include "hostLib/Pictures.h"

namespace hostLib {

class QRcodeImage {
public:
    static constexpr int kMaxSide = 177;  // version 40: 4 * 40 + 17
    using ModuleRow = uint8_t[kMaxSide];

    explicit QRcodeImage(std::string path, int64_t maxPixels = kMaxPicturePixels);
    ~QRcodeImage();
    QRcodeImage(const QRcodeImage&) = delete;
    QRcodeImage& operator=(const QRcodeImage&) = delete;

    // Reads the picture and decodes the first QR code in it: 1 when one was read, else 0.
    int GetImageData();

    // 0: zxing-cpp reports no version, and the side 4v + 17 is then 0 too.
    int GetVersion() const { return version_; }
    int GetSide() const { return version_ > 0 ? 4 * version_ + 17 : 0; }
    // kMaxSide rows of kMaxSide modules (all 0: zxing-cpp gives no matrix).
    const ModuleRow* GetModuleRows() const { return modules_; }

    // The decoded text (UTF-8); empty when nothing was read.
    const std::string& GetText() const { return text_; }
    // How the picture file was read.
    EPictureResult GetReadResult() const { return read_; }

private:
    std::string path_;
    int64_t max_pixels_;
    int version_ = 0;
    EPictureResult read_ = EPictureResult::kNotPicture;
    std::string text_;
    ModuleRow* modules_;  // kMaxSide rows, owned
};

class ContentDecoder {
public:
    explicit ContentDecoder(const QRcodeImage& image) : image_(image) {}

    // Takes the text of the decoded symbol: 1 when there is one, else 0 (the result is then empty).
    int DecodeData(int side, int version, const QRcodeImage::ModuleRow* rows);
    const std::string& GetResult() const { return result_; }

private:
    const QRcodeImage& image_;
    std::string result_;
};

// The QR code in grey pixels, decoded as QRcodeImage does; empty when none is found.
std::string DecodeQrPixels(const SGreyPicture& picture);

}  // namespace hostLib
