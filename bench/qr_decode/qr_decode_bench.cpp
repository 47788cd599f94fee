// A QR code in a 12-megapixel picture (4000 x 3000), as a JPEG and as a PNG file, decoded through
// QRcodeImage (the file read, its pixels decoded to grey, the code found), against zxing-cpp's
// ReadBarcode on the same grey pixels already in memory: the difference is what reading the file
// costs. The picture is made once per run in the temporary folder.
#define ZX_USE_UTF8 1

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ZXing/ReadBarcode.h>

#include <filesystem>
#include <string>

#include "PictureMaker.h"
#include "hostLib/QRcode.h"

namespace {

constexpr char kText[] = "INVITE-20261218-QV";
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct SFiles {
    std::string Folder;
    std::string Jpeg;
    std::string Png;
    hostLib::SGreyPicture JpegPixels;  // the JPEG's pixels as the reader decodes them
    hostLib::SGreyPicture PngPixels;

    SFiles() {
        Folder = std::filesystem::temp_directory_path() /
                 ("bench_qr_decode_" + std::to_string(getpid()));
        std::filesystem::create_directories(Folder);
        // A code of 12-pixel modules off the centre, as a photographed slip would show it.
        const hostLib::SGreyPicture picture =
            pictureMaker::QrPicture(kText, kWidth, kHeight, 12, 1700, 1200);
        Jpeg = Folder + "/code.jpg";
        Png = Folder + "/code.png";
        pictureMaker::WriteFile(Jpeg, pictureMaker::Jpeg(picture, 90));
        pictureMaker::WriteFile(Png, pictureMaker::Png(picture));
        hostLib::ReadPictureFile(Jpeg, hostLib::kMaxPicturePixels, &JpegPixels);
        hostLib::ReadPictureFile(Png, hostLib::kMaxPicturePixels, &PngPixels);
    }
    ~SFiles() { std::filesystem::remove_all(Folder); }
};

SFiles& Files() {
    static SFiles files;
    return files;
}

void ThroughQRcodeImage(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        hostLib::QRcodeImage image(path);
        image.GetImageData();
        hostLib::ContentDecoder decoder(image);
        decoder.DecodeData(image.GetSide(), image.GetVersion(), image.GetModuleRows());
        if (decoder.GetResult() != kText) {
            state.SkipWithError("the code was not read");
            break;
        }
        benchmark::DoNotOptimize(decoder.GetResult().data());
    }
}

void ReadBarcodeInMemory(benchmark::State& state, const hostLib::SGreyPicture& picture) {
    const ZXing::ImageView view(picture.Pixels.data(), picture.Width, picture.Height,
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    for (auto _ : state) {
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (result.text() != kText) {
            state.SkipWithError("the code was not read");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_QRcodeImage_Jpeg(benchmark::State& state) {
    ThroughQRcodeImage(state, Files().Jpeg);
}
void BM_ReadBarcode_JpegPixels(benchmark::State& state) {
    ReadBarcodeInMemory(state, Files().JpegPixels);
}
void BM_QRcodeImage_Png(benchmark::State& state) {
    ThroughQRcodeImage(state, Files().Png);
}
void BM_ReadBarcode_PngPixels(benchmark::State& state) {
    ReadBarcodeInMemory(state, Files().PngPixels);
}

BENCHMARK(BM_ReadBarcode_JpegPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QRcodeImage_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBarcode_PngPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QRcodeImage_Png)->Unit(benchmark::kMillisecond);

}  // namespace
