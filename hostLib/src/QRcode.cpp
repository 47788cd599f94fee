// zxing-cpp 1.4 gives the text as UTF-8 only with this set (a wide string otherwise).
#define ZX_USE_UTF8 1

#include "hostLib/QRcode.h"

#include <ZXing/ReadBarcode.h>

#include <cstring>

#include "qvEngine/Log.h"

namespace hostLib {

QRcodeImage::QRcodeImage(std::string path, int64_t maxPixels)
    : path_(std::move(path)), max_pixels_(maxPixels), modules_(new ModuleRow[kMaxSide]) {
    std::memset(modules_, 0, sizeof(ModuleRow) * kMaxSide);
}

QRcodeImage::~QRcodeImage() {
    delete[] modules_;
}

int QRcodeImage::GetImageData() {
    text_.clear();
    SGreyPicture picture;
    read_ = ReadPictureFile(path_, max_pixels_, &picture);
    if (read_ != EPictureResult::kOk) {
        qvEngine::CLog::instance()->Report("[QR] [图片未读取: %s] [%s]", PictureResultText(read_),
                                           path_.c_str());
        return 0;
    }
    text_ = DecodeQrPixels(picture);
    return text_.empty() ? 0 : 1;
}

int ContentDecoder::DecodeData(int, int, const QRcodeImage::ModuleRow*) {
    result_ = image_.GetText();
    return result_.empty() ? 0 : 1;
}

std::string DecodeQrPixels(const SGreyPicture& picture) {
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() != static_cast<size_t>(picture.Width) * picture.Height) {
        return std::string();
    }
    const ZXing::ImageView view(picture.Pixels.data(), picture.Width, picture.Height,
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    try {
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        return result.isValid() ? result.text() : std::string();
    } catch (const std::exception& error) {  // zxing-cpp may throw on content it cannot convert
        qvEngine::CLog::instance()->Report("[QR] [解码失败: %s]", error.what());
        return std::string();
    }
}

}  // namespace hostLib
