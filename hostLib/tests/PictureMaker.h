// Pictures of QR codes made in memory for the tests and the benchmark: a code drawn with
// zxing-cpp's writer, scaled into grey pixels on a white field, written as BMP, PNG or JPEG.
#pragma once

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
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

// A PNG written here byte by byte, so a test chooses what libpng's writer would not: each row's
// filter, how the compressed stream is split into IDAT chunks, and the chunks around them.
struct SRawPng {
    int Width = 0;
    int Height = 0;
    int ColourType = 0;            // 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA; bit depth 8
    std::vector<uint8_t> Samples;  // Height rows of Width * channels bytes
    std::vector<uint8_t> Filters;  // row y takes Filters[y % size] (0 None ... 4 Paeth)
};

inline int PngChannels(int colourType) {
    switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

inline void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 3; k >= 0; --k) {
        out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
}

// A chunk: length, type, data, and the CRC of type and data (wrong when badCrc).
inline void PutChunk(std::vector<uint8_t>& out,
                     const char* type,
                     const std::vector<uint8_t>& data,
                     bool badCrc = false) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBig32(out, static_cast<uint32_t>(crc) ^ (badCrc ? 1u : 0u));
}

inline std::vector<uint8_t> PngSignature() {
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
}

inline std::vector<uint8_t> IhdrData(uint32_t width,
                                     uint32_t height,
                                     int colourType,
                                     int depth = 8,
                                     int interlace = 0) {
    std::vector<uint8_t> data;
    PutBig32(data, width);
    PutBig32(data, height);
    data.insert(data.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colourType), 0, 0,
                             static_cast<uint8_t>(interlace)});
    return data;
}

inline uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The rows with their filter bytes, filtered as a PNG writer filters them.
inline std::vector<uint8_t> FilteredRows(const SRawPng& p) {
    const size_t bpp = static_cast<size_t>(PngChannels(p.ColourType));
    const size_t stride = bpp * static_cast<size_t>(p.Width);
    std::vector<uint8_t> out;
    for (int y = 0; y < p.Height; ++y) {
        const uint8_t filter = p.Filters.empty() ? 0 : p.Filters[y % p.Filters.size()];
        out.push_back(filter);
        const uint8_t* row = p.Samples.data() + y * stride;
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = up != nullptr ? up[i] : 0;
            const int c = up != nullptr && i >= bpp ? up[i - bpp] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? Paeth(a, b, c)
                                                : 0;
            out.push_back(static_cast<uint8_t>(row[i] - predicted));
        }
    }
    return out;
}

inline std::vector<uint8_t> ZlibOf(const std::vector<uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    if (compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

// Signature, IHDR, the chunks `before` (whole, as PutChunk makes them), the stream in `pieces`
// IDAT chunks of about equal size, IEND.
inline std::vector<uint8_t> RawPngFile(const SRawPng& p,
                                       int pieces = 1,
                                       const std::vector<uint8_t>& before = {}) {
    std::vector<uint8_t> out = PngSignature();
    PutChunk(out, "IHDR", IhdrData(p.Width, p.Height, p.ColourType));
    out.insert(out.end(), before.begin(), before.end());
    const std::vector<uint8_t> stream = ZlibOf(FilteredRows(p));
    const size_t step = (stream.size() + pieces - 1) / pieces;
    for (size_t at = 0; at < stream.size(); at += step) {
        const size_t end = std::min(stream.size(), at + step);
        PutChunk(out, "IDAT", std::vector<uint8_t>(stream.begin() + at, stream.begin() + end));
    }
    PutChunk(out, "IEND", {});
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
