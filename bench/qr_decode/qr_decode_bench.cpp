// A QR code in a 12-megapixel picture (4000 x 3000), as a JPEG and as a PNG file, decoded through
// QRcodeImage (the file read, its pixels decoded to grey, the code found), against zxing-cpp's
// ReadBarcode on the same grey pixels already in memory: the difference is what reading the file
// costs. The picture is made once per run in the temporary folder.
//
// Both sides run on the same heap settings: large blocks from the heap and freed memory kept
// there. With glibc's defaults the two sides see different memory: ReadBarcode alone keeps its
// 12 MB under the trim threshold and reuses warm pages, while QRcodeImage holds the pixels beside
// zxing's own buffers, passes the threshold and has the heap trimmed after every decode, so each
// decode pays thousands of page faults for fresh memory that the baseline never pays for.
//
// Three more rows show where a PNG's time goes: the reader alone on the file's bytes in memory;
// zlib inflating the picture's pixel stream alone (what libpng's inflate costs, without the
// filters, the checks and the rows: the reason the common PNGs have a reader of our own); and
// libdeflate, which that reader inflates with, on the same stream.
#define ZX_USE_UTF8 1

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <ZXing/ReadBarcode.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PictureMaker.h"
#include "hostLib/QRcode.h"

namespace {

constexpr char kText[] = "INVITE-20261218-QV";
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const bool kHeapKept = [] {
    return mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;
}();

using Bytes = std::vector<uint8_t>;

Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The zlib stream of a PNG: its IDAT chunks' data joined.
Bytes PngPixelStream(const Bytes& png) {
    Bytes stream;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = Big32(png.data() + at);
        if (length > png.size() - at - 12) {
            break;
        }
        if (std::equal(png.data() + at + 4, png.data() + at + 8, "IDAT")) {
            stream.insert(stream.end(), png.data() + at + 8, png.data() + at + 8 + length);
        }
        at += 12 + length;
    }
    return stream;
}

struct SFiles {
    std::string Folder;
    std::string Jpeg;
    std::string Png;
    hostLib::SGreyPicture JpegPixels;  // the JPEG's pixels as the reader decodes them
    hostLib::SGreyPicture PngPixels;
    Bytes JpegBytes;
    Bytes PngBytes;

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
        JpegBytes = FileBytes(Jpeg);
        PngBytes = FileBytes(Png);
    }
    ~SFiles() { std::filesystem::remove_all(Folder); }
};

SFiles& Files() {
    static SFiles files;
    return files;
}

void ThroughQRcodeImage(benchmark::State& state, const std::string& path) {
    if (!kHeapKept) {
        state.SkipWithError("the heap settings were not taken");
        return;
    }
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

// The reader alone on the file's bytes already in memory.
void ReaderInMemory(benchmark::State& state, const Bytes& file) {
    hostLib::SGreyPicture picture;
    for (auto _ : state) {
        if (hostLib::ReadPictureGrey(file.data(), file.size(), hostLib::kMaxPicturePixels,
                                     &picture) != hostLib::EPictureResult::kOk) {
            state.SkipWithError("the picture was not read");
            break;
        }
        benchmark::DoNotOptimize(picture.Pixels.data());
    }
}

void BM_Reader_Jpeg(benchmark::State& state) {
    ReaderInMemory(state, Files().JpegBytes);
}
void BM_Reader_Png(benchmark::State& state) {
    ReaderInMemory(state, Files().PngBytes);
}

// zlib alone: the PNG's pixel stream inflated into a warm buffer of its filtered rows (a filter
// byte and the grey bytes of each row).
void BM_ZlibInflate_PngStream(benchmark::State& state) {
    const Bytes stream = PngPixelStream(Files().PngBytes);
    Bytes rows(static_cast<size_t>(kWidth + 1) * kHeight, 1);
    for (auto _ : state) {
        uLongf size = rows.size();
        if (uncompress(rows.data(), &size, stream.data(), stream.size()) != Z_OK ||
            size != rows.size()) {
            state.SkipWithError("the stream was not inflated");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
}

// libdeflate alone on the same stream into the same buffer.
void BM_LibdeflateInflate_PngStream(benchmark::State& state) {
    const Bytes stream = PngPixelStream(Files().PngBytes);
    Bytes rows(static_cast<size_t>(kWidth + 1) * kHeight, 1);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        size_t size = 0;
        if (decompressor == nullptr ||
            libdeflate_zlib_decompress(decompressor, stream.data(), stream.size(), rows.data(),
                                       rows.size(), &size) != LIBDEFLATE_SUCCESS ||
            size != rows.size()) {
            state.SkipWithError("the stream was not inflated");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    libdeflate_free_decompressor(decompressor);
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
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
BENCHMARK(BM_Reader_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate_PngStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateInflate_PngStream)->Unit(benchmark::kMillisecond);

}  // namespace
