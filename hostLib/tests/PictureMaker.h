// Pictures of QR codes made in memory for the tests and the benchmark: a code drawn with
// zxing-cpp's writer, scaled into grey pixels on a white field, written as BMP, PNG or JPEG.
#pragma once

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "hostLib/Pictures.h"

namespace pictureMaker {

// The code of text drawn with modules of `scale` pixels, at (left, top) of a white field.
inline hostLib::SGreyPicture QrPicture(const std::string& text,
                                       int width,
                                       int height,
                                       int scale,
                                       int left,
                                       int top) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(0)
                                        .encode(text, 0, 0);
    hostLib::SGreyPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.assign(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < matrix.height() * scale; ++y) {
        for (int x = 0; x < matrix.width() * scale; ++x) {
            const int px = left + x;
            const int py = top + y;
            if (px < width && py < height && matrix.get(x / scale, y / scale)) {
                picture.Pixels[static_cast<size_t>(py) * width + px] = 0;
            }
        }
    }
    return picture;
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
}

// A 24-bit bottom-up BMP (the usual kind).
inline std::vector<uint8_t> Bmp(const hostLib::SGreyPicture& p) {
    const uint32_t stride = (static_cast<uint32_t>(p.Width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out{'B', 'M'};
    Put32(out, 54 + stride * p.Height);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(p.Width));
    Put32(out, static_cast<uint32_t>(p.Height));
    out.push_back(1);
    out.push_back(0);
    out.push_back(24);
    out.push_back(0);
    for (int k = 0; k < 6; ++k) {
        Put32(out, 0);
    }
    for (int y = p.Height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < p.Width; ++x) {
            const uint8_t g = p.Pixels[static_cast<size_t>(y) * p.Width + x];
            out.insert(out.end(), {g, g, g});
        }
        out.resize(start + stride, 0);
    }
    return out;
}

inline std::vector<uint8_t> Png(const hostLib::SGreyPicture& p) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.Width);
    image.height = static_cast<png_uint_32>(p.Height);
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, p.Pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    std::vector<uint8_t> out(size);
    if (png_image_write_to_memory(&image, out.data(), &size, 0, p.Pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    out.resize(size);
    return out;
}

// A colour (three-component) JPEG of the grey pixels, as a camera writes them.
inline std::vector<uint8_t> Jpeg(const hostLib::SGreyPicture& p, int quality = 90) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(p.Width);
    info.image_height = static_cast<JDIMENSION>(p.Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(p.Width) * 3);
    while (info.next_scanline < info.image_height) {
        const uint8_t* grey = p.Pixels.data() + static_cast<size_t>(info.next_scanline) * p.Width;
        for (int x = 0; x < p.Width; ++x) {
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = grey[x];
        }
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace pictureMaker
