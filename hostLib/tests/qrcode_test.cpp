// QR codes read from BMP, JPEG and PNG files made here (the codes drawn with zxing-cpp's writer),
// the BMP reader's pixel formats, and the pictures that are refused before their pixels are
// decoded: truncated files, headers announcing too many pixels, files that are no pictures.
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

#include "PictureMaker.h"
#include "TestSupport.h"
#include "hostLib/QRcode.h"

namespace {

using hostLib::EPictureResult;
using hostLib::SGreyPicture;
using Bytes = std::vector<uint8_t>;

// The text the page shows: GetImageData, the module rows, DecodeData, the decoder's result.
std::string DecodeFile(const std::string& path, int64_t maxPixels = hostLib::kMaxPicturePixels) {
    hostLib::QRcodeImage image(path, maxPixels);
    image.GetImageData();
    hostLib::ContentDecoder decoder(image);
    decoder.DecodeData(image.GetSide(), image.GetVersion(), image.GetModuleRows());
    return decoder.GetResult();
}

class QrFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = scratch.path() + "/" + name;
        EXPECT_TRUE(pictureMaker::WriteFile(path, bytes));
        return path;
    }
    hostLib::test::ScratchFolder scratch;
};

TEST_F(QrFiles, PicturesOfEachFormatDecodeToTheirText) {
    struct SCase {
        const char* Name;
        std::string Text;
        std::function<Bytes(const SGreyPicture&)> Encode;
        int Width, Height, Scale;
    };
    const std::vector<SCase> cases = {
        {"code.bmp", "INVITE-8842", pictureMaker::Bmp, 301, 257, 6},  // rows padded to four
        {"code.png", "邀请码 0415", pictureMaker::Png, 320, 320, 5},
        {"code.jpg", "https://example.com/r?c=77&d=中",
         [](auto& p) { return pictureMaker::Jpeg(p); }, 640, 480, 7},
        {"small.jpg", "A1", [](auto& p) { return pictureMaker::Jpeg(p, 60); }, 120, 90, 3},
    };
    for (const SCase& c : cases) {
        const SGreyPicture picture =
            pictureMaker::QrPicture(c.Text, c.Width, c.Height, c.Scale, 20, 15);
        const std::string path = Write(c.Name, c.Encode(picture));
        EXPECT_EQ(DecodeFile(path), c.Text) << c.Name;
    }
    // A picture without a code reads whole and gives the empty text.
    SGreyPicture blank;
    blank.Width = 64;
    blank.Height = 48;
    blank.Pixels.assign(64 * 48, 200);
    hostLib::QRcodeImage image(Write("blank.png", pictureMaker::Png(blank)));
    EXPECT_EQ(image.GetImageData(), 0);
    EXPECT_EQ(image.GetReadResult(), EPictureResult::kOk);
    EXPECT_EQ(image.GetText(), "");
}

// A 4 x 2 BMP of known colours in each pixel format the reader takes.
Bytes SmallBmp(int bits, bool topDown, uint32_t compression = 0) {
    const int width = 4;
    const int height = 2;
    // Row 0 (top): black, white, red, blue; row 1: grey 128 everywhere.
    const uint8_t colours[2][4][3] = {
        {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}},
        {{128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}}};
    const uint32_t stride = ((width * bits + 31) / 32) * 4;
    const bool paletted = bits <= 8;
    const uint32_t paletteSize = paletted ? 5 * 4 : 0;
    const uint32_t masks = compression == 3 ? 12 : 0;
    const uint32_t offset = 54 + paletteSize + masks;
    Bytes out{'B', 'M'};
    pictureMaker::Put32(out, offset + stride * height);
    pictureMaker::Put32(out, 0);
    pictureMaker::Put32(out, offset);
    pictureMaker::Put32(out, 40);
    pictureMaker::Put32(out, width);
    pictureMaker::Put32(out, topDown ? static_cast<uint32_t>(-height) : height);
    out.insert(out.end(), {1, 0, static_cast<uint8_t>(bits), 0});
    pictureMaker::Put32(out, compression);
    pictureMaker::Put32(out, stride * height);
    pictureMaker::Put32(out, 2835);
    pictureMaker::Put32(out, 2835);
    pictureMaker::Put32(out, paletted ? 5 : 0);
    pictureMaker::Put32(out, 0);
    if (compression == 3) {  // red in the low byte, blue in the third
        pictureMaker::Put32(out, 0x000000FF);
        pictureMaker::Put32(out, 0x0000FF00);
        pictureMaker::Put32(out, 0x00FF0000);
    }
    // Palette: black, white, red, blue, grey (BGRA).
    const uint8_t palette[5][4] = {
        {0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {128, 128, 128, 0}};
    if (paletted) {
        for (const auto& entry : palette) {
            out.insert(out.end(), entry, entry + 4);
        }
    }
    const int indices[2][4] = {{0, 1, 2, 3}, {4, 4, 4, 4}};
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        Bytes row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const uint8_t* c = colours[y][x];
            if (paletted) {
                const int perByte = 8 / bits;
                row[x / perByte] |=
                    static_cast<uint8_t>(indices[y][x] << (8 - bits * (x % perByte + 1)));
            } else if (bits == 24) {
                row[3 * x] = c[2];
                row[3 * x + 1] = c[1];
                row[3 * x + 2] = c[0];
            } else if (compression == 3) {
                row[4 * x] = c[0];
                row[4 * x + 1] = c[1];
                row[4 * x + 2] = c[2];
            } else {
                row[4 * x] = c[2];
                row[4 * x + 1] = c[1];
                row[4 * x + 2] = c[0];
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TEST(BmpReader, EachPixelFormatGivesTheSameGreyRowsTopDown) {
    const uint8_t red = hostLib::GreyOf(255, 0, 0);
    const uint8_t blue = hostLib::GreyOf(0, 0, 255);
    const hostLib::PixelBytes expected = {0, 255, red, blue, 128, 128, 128, 128};
    struct SCase {
        int Bits;
        bool TopDown;
        uint32_t Compression;
    };
    for (const SCase c : {SCase{24, false, 0}, SCase{24, true, 0}, SCase{32, false, 0},
                          SCase{32, true, 3}, SCase{8, false, 0}, SCase{4, true, 0}}) {
        const Bytes file = SmallBmp(c.Bits, c.TopDown, c.Compression);
        SGreyPicture picture;
        ASSERT_EQ(hostLib::ReadBmpGrey(file.data(), file.size(), 100, &picture),
                  EPictureResult::kOk)
            << c.Bits << " " << c.TopDown;
        EXPECT_EQ(picture.Width, 4);
        EXPECT_EQ(picture.Height, 2);
        EXPECT_EQ(picture.Pixels, expected) << c.Bits << " bits, top-down " << c.TopDown;
    }
}

uint32_t Crc(const Bytes& bytes, size_t from, size_t length) {
    return static_cast<uint32_t>(crc32(0, bytes.data() + from, static_cast<uInt>(length)));
}

// The file's header rewritten to announce width x height (a chunk's CRC made to match).
Bytes Announcing(Bytes file, uint32_t width, uint32_t height) {
    auto big = [&](size_t at, uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            file[at + k] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - k)));
        }
    };
    switch (hostLib::SniffPicture(file.data(), file.size())) {
        case hostLib::EPictureFormat::kPng:  // IHDR data at 16, its CRC at 29
            big(16, width, 4);
            big(20, height, 4);
            big(29, Crc(file, 12, 17), 4);
            break;
        case hostLib::EPictureFormat::kJpeg:  // SOF0: FF C0, length, precision, height, width
            for (size_t k = 2; k + 9 < file.size(); ++k) {
                if (file[k] == 0xFF && file[k + 1] == 0xC0) {
                    big(k + 5, height, 2);
                    big(k + 7, width, 2);
                    break;
                }
            }
            break;
        default:  // BMP: little-endian at 18 and 22
            for (int k = 0; k < 4; ++k) {
                file[18 + k] = static_cast<uint8_t>(width >> (8 * k));
                file[22 + k] = static_cast<uint8_t>(height >> (8 * k));
            }
    }
    return file;
}

TEST_F(QrFiles, TruncatedOversizedAndForeignFilesAreRefusedWithTheEmptyText) {
    const SGreyPicture picture = pictureMaker::QrPicture("REFUSED", 200, 200, 5, 10, 10);
    const std::map<std::string, Bytes> whole = {{"bmp", pictureMaker::Bmp(picture)},
                                                {"png", pictureMaker::Png(picture)},
                                                {"jpg", pictureMaker::Jpeg(picture)}};
    struct SCase {
        std::string Name;
        Bytes File;
        EPictureResult Expected;
        int64_t Cap = hostLib::kMaxPicturePixels;
    };
    std::vector<SCase> cases;
    for (const auto& [format, bytes] : whole) {
        ASSERT_EQ(DecodeFile(Write("whole." + format, bytes)), "REFUSED") << format;
        cases.push_back({"half." + format, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2),
                         EPictureResult::kBroken});
        cases.push_back({"header." + format, Bytes(bytes.begin(), bytes.begin() + 40),
                         EPictureResult::kBroken});
        // JPEG sizes are 16-bit and libjpeg takes at most 65500: that stands for 100000 here.
        const uint32_t side = format == "jpg" ? 65500 : 100000;
        cases.push_back(
            {"huge." + format, Announcing(bytes, side, side), EPictureResult::kTooLarge});
        // One pixel over a cap is refused; the cap itself is read.
        cases.push_back({"over." + format, bytes, EPictureResult::kTooLarge, 200 * 200 - 1});
    }
    cases.push_back({"text.png", Bytes{'h', 'e', 'l', 'l', 'o'}, EPictureResult::kNotPicture});
    cases.push_back({"empty.bmp", Bytes{}, EPictureResult::kNotPicture});
    cases.push_back({"bm-only.bmp", Bytes{'B', 'M', 0, 0}, EPictureResult::kNotPicture});
    cases.push_back(
        {"zero-width.bmp", Announcing(whole.at("bmp"), 0, 200), EPictureResult::kBroken});
    cases.push_back(
        {"min-height.bmp", Announcing(whole.at("bmp"), 200, 0x80000000u), EPictureResult::kBroken});
    for (const SCase& c : cases) {
        hostLib::QRcodeImage image(Write(c.Name, c.File), c.Cap);
        EXPECT_EQ(image.GetImageData(), 0) << c.Name;
        EXPECT_EQ(image.GetReadResult(), c.Expected)
            << c.Name << ": " << hostLib::PictureResultText(image.GetReadResult());
        EXPECT_EQ(DecodeFile(Write(c.Name, c.File), c.Cap), "") << c.Name;
    }
    hostLib::QRcodeImage exact(Write("exact.png", whole.at("png")), 200 * 200);
    EXPECT_EQ(exact.GetImageData(), 1);
    // No file, and a folder.
    EXPECT_EQ(DecodeFile(scratch.path() + "/missing.png"), "");
    hostLib::QRcodeImage folder(scratch.path());
    EXPECT_EQ(folder.GetImageData(), 0);
    EXPECT_EQ(folder.GetReadResult(), EPictureResult::kNotPicture);
}

}  // namespace
