// Our PNG reader held against libpng's simplified reader on pictures made here: the same grey for
// every colour type, filter and size; the files it hands to libpng; the same refusals for broken
// files; the cap held before anything is allocated or inflated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "PictureMaker.h"
#include "PngReaders.h"

namespace {

// The largest single allocation through operator new on this thread while counting is on.
thread_local bool gCounting = false;
thread_local size_t gLargestAllocation = 0;

}  // namespace

// Out of line, so that the compiler never sees malloc's memory reach delete's free inlined.
[[gnu::noinline]] void* operator new(size_t size) {
    if (gCounting) {
        gLargestAllocation = std::max(gLargestAllocation, size);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using hostLib::EPictureResult;
using hostLib::SGreyPicture;
using pictureMaker::SRawPng;
using Bytes = std::vector<uint8_t>;

struct SRead {
    EPictureResult Result;
    SGreyPicture Picture;
};

SRead Ours(const Bytes& file, int64_t cap = hostLib::kMaxPicturePixels) {
    SRead read;
    read.Result = hostLib::ReadPngGrey(file.data(), file.size(), cap, &read.Picture);
    return read;
}

SRead Libpng(const Bytes& file) {
    SRead read;
    read.Result =
        hostLib::ReadLibpng(file.data(), file.size(), hostLib::kMaxPicturePixels, &read.Picture);
    return read;
}

bool OwnReaderTakes(const Bytes& file) {
    hostLib::SPngHeader header;
    return hostLib::ReadPngHeader(file.data(), file.size(), &header) == EPictureResult::kOk &&
           header.OwnReader;
}

// Random samples with the cases a conversion treats apart: equal channels (grey in colour) and
// alpha 0 and 255 in a quarter of the pixels each.
SRawPng RandomPng(int colourType, int width, int height, Bytes filters, unsigned seed) {
    SRawPng p;
    p.Width = width;
    p.Height = height;
    p.ColourType = colourType;
    p.Filters = std::move(filters);
    const int channels = pictureMaker::PngChannels(colourType);
    const bool alpha = colourType == 4 || colourType == 6;
    std::mt19937 random(seed);
    for (int i = 0; i < width * height; ++i) {
        const unsigned kind = random() % 4;
        const uint8_t grey = static_cast<uint8_t>(random());
        for (int c = 0; c < channels; ++c) {
            const bool isAlpha = alpha && c == channels - 1;
            uint8_t v = static_cast<uint8_t>(random());
            if (isAlpha && kind < 2) {
                v = kind == 0 ? 0 : 255;
            } else if (!isAlpha && kind == 3) {
                v = grey;
            }
            p.Samples.push_back(v);
        }
    }
    return p;
}

// The largest difference between two pictures' pixels (256 when their sizes differ).
int LargestDifference(const SGreyPicture& a, const SGreyPicture& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.Pixels.size() != b.Pixels.size()) {
        return 256;
    }
    int largest = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        largest = std::max(largest, std::abs(a.Pixels[i] - b.Pixels[i]));
    }
    return largest;
}

// Grey, RGB and grey and alpha come out as libpng makes them; RGBA within one step (libpng takes
// its composite back to sRGB through an approximation of the curve).
int Tolerance(int colourType) {
    return colourType == 6 ? 1 : 0;
}

TEST(PngReader, EveryColourTypeFilterAndSizeReadsAsLibpngReadsIt) {
    const std::vector<Bytes> filterSets = {{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1, 0}};
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 9}, {5, 4}, {13, 7}, {64, 33}};
    unsigned seed = 1;
    for (const int colourType : {0, 2, 4, 6}) {
        for (const auto& [width, height] : sizes) {
            for (const Bytes& filters : filterSets) {
                const SRawPng png = RandomPng(colourType, width, height, filters, ++seed);
                const Bytes file = pictureMaker::RawPngFile(png);
                const std::string name = "colour type " + std::to_string(colourType) + ", " +
                                         std::to_string(width) + "x" + std::to_string(height) +
                                         ", filter " + std::to_string(filters[0]) +
                                         (filters.size() > 1 ? " and others" : "");
                ASSERT_TRUE(OwnReaderTakes(file)) << name;
                const SRead ours = Ours(file);
                const SRead theirs = Libpng(file);
                ASSERT_EQ(ours.Result, EPictureResult::kOk) << name;
                ASSERT_EQ(theirs.Result, EPictureResult::kOk) << name;
                EXPECT_LE(LargestDifference(ours.Picture, theirs.Picture), Tolerance(colourType))
                    << name;
                if (colourType == 0) {
                    EXPECT_TRUE(std::equal(png.Samples.begin(), png.Samples.end(),
                                           ours.Picture.Pixels.begin(), ours.Picture.Pixels.end()))
                        << name;
                }
            }
        }
    }
}

TEST(PngReader, ColoursAndAlphaOverManyValuesStayWithinTheTolerance) {
    // Every grey and alpha pair; random colours, with and without alpha.
    SRawPng pairs;
    pairs.Width = 256;
    pairs.Height = 256;
    pairs.ColourType = 4;
    pairs.Filters = {1, 2};
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int grey = 0; grey < 256; ++grey) {
            pairs.Samples.push_back(static_cast<uint8_t>(grey));
            pairs.Samples.push_back(static_cast<uint8_t>(alpha));
        }
    }
    for (const SRawPng& png :
         {pairs, RandomPng(2, 256, 256, {4}, 7), RandomPng(6, 256, 256, {3}, 8)}) {
        const Bytes file = pictureMaker::RawPngFile(png);
        const SRead ours = Ours(file);
        const SRead theirs = Libpng(file);
        ASSERT_EQ(ours.Result, EPictureResult::kOk) << png.ColourType;
        ASSERT_EQ(theirs.Result, EPictureResult::kOk) << png.ColourType;
        EXPECT_LE(LargestDifference(ours.Picture, theirs.Picture), Tolerance(png.ColourType))
            << "colour type " << png.ColourType;
    }
}

Bytes Chunk(const char* type, const Bytes& data, bool badCrc = false) {
    Bytes out;
    pictureMaker::PutChunk(out, type, data, badCrc);
    return out;
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Big32(uint32_t v) {
    Bytes out;
    pictureMaker::PutBig32(out, v);
    return out;
}

TEST(PngReader, FilesOurReaderLeavesAreReadByLibpng) {
    const SRawPng grey = RandomPng(0, 9, 6, {0, 4}, 3);
    SRawPng palette = grey;
    palette.ColourType = 3;
    for (uint8_t& index : palette.Samples) {
        index %= 3;
    }
    // The same chunks after another header (their stream no longer fits it).
    const Bytes plain = pictureMaker::RawPngFile(grey);
    auto withHeader = [&](int depth, int interlace) {
        return Join(Join(pictureMaker::PngSignature(),
                         Chunk("IHDR", pictureMaker::IhdrData(9, 6, 0, depth, interlace))),
                    Bytes(plain.begin() + 33, plain.end()));
    };
    struct SCase {
        const char* Name;
        Bytes File;
        bool Own;
    };
    const std::vector<SCase> cases = {
        {"sRGB gamma", pictureMaker::RawPngFile(grey, 1, Chunk("gAMA", Big32(45455))), true},
        {"sRGB chunk, text",
         pictureMaker::RawPngFile(grey, 1, Join(Chunk("sRGB", {0}), Chunk("tEXt", {'a', 0}))),
         true},
        {"ancillary chunk with a wrong CRC",
         pictureMaker::RawPngFile(grey, 1, Chunk("tEXt", {'a', 0}, true)), true},
        {"linear gamma", pictureMaker::RawPngFile(grey, 1, Chunk("gAMA", Big32(100000))), false},
        {"transparent grey", pictureMaker::RawPngFile(grey, 1, Chunk("tRNS", {0, grey.Samples[0]})),
         false},
        {"palette",
         pictureMaker::RawPngFile(palette, 1, Chunk("PLTE", {0, 0, 0, 90, 40, 200, 255, 255, 0})),
         false},
        {"interlaced", withHeader(8, 1), false},
        {"16 bits", withHeader(16, 0), false},
        {"4 bits", withHeader(4, 0), false},
        {"unknown critical chunk", pictureMaker::RawPngFile(grey, 1, Chunk("ABCD", {1})), false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(OwnReaderTakes(c.File), c.Own) << c.Name;
        const SRead ours = Ours(c.File);
        const SRead theirs = Libpng(c.File);
        EXPECT_EQ(ours.Result, theirs.Result) << c.Name;
        EXPECT_EQ(LargestDifference(ours.Picture, theirs.Picture), 0) << c.Name;
    }
}

// A file cut at every offset reads as libpng reads it: refused until the last IDAT chunk is
// whole, read from there on (IEND is not needed).
TEST(PngReader, TruncatedAtEveryOffsetAgreesWithLibpng) {
    for (const int colourType : {0, 6}) {
        const SRawPng png = RandomPng(colourType, 11, 5, {0, 1, 2, 3, 4}, 11);
        const Bytes file = pictureMaker::RawPngFile(png, 3, Chunk("tEXt", {'k', 0, 'v'}));
        size_t firstRead = 0;
        for (size_t size = 0; size <= file.size(); ++size) {
            const Bytes cut(file.begin(), file.begin() + size);
            const SRead ours = Ours(cut);
            ASSERT_EQ(ours.Result, Libpng(cut).Result)
                << "colour type " << colourType << ", " << size << " of " << file.size();
            if (ours.Result == EPictureResult::kOk && firstRead == 0) {
                firstRead = size;
            }
        }
        EXPECT_EQ(firstRead, file.size() - 12) << "colour type " << colourType;  // without IEND
    }
}

TEST(PngReader, BrokenStreamsAndChunksAreRefused) {
    const SRawPng png = RandomPng(2, 13, 7, {0, 1, 2, 3, 4}, 21);
    const Bytes rows = pictureMaker::FilteredRows(png);
    const Bytes stream = pictureMaker::ZlibOf(rows);
    const Bytes ihdr =
        Join(pictureMaker::PngSignature(), Chunk("IHDR", pictureMaker::IhdrData(13, 7, 2)));
    const Bytes iend = Chunk("IEND", {});
    auto file = [&](const std::vector<Bytes>& chunks) {
        Bytes out = ihdr;
        for (const Bytes& chunk : chunks) {
            out = Join(out, chunk);
        }
        return out;
    };
    auto idat = [&](size_t from, size_t to) {
        return Chunk("IDAT", Bytes(stream.begin() + from, stream.begin() + to));
    };
    auto streamOf = [](Bytes filtered, size_t size, size_t at = 0, uint8_t value = 0) {
        filtered.resize(size, 0);
        if (at != 0) {
            filtered[at] = value;
        }
        return Chunk("IDAT", pictureMaker::ZlibOf(filtered));
    };
    Bytes badAdler = stream;
    badAdler.back() ^= 0x10;
    Bytes badData = stream;
    badData[stream.size() / 2] ^= 0xFF;
    Bytes badIhdr = ihdr;
    badIhdr.back() ^= 1;
    const size_t half = stream.size() / 2;
    const size_t rowSize = 1 + 13 * 3;
    struct SCase {
        const char* Name;
        Bytes File;
        EPictureResult Expected;
        bool LibpngAgrees = true;
    };
    const std::vector<SCase> cases = {
        {"whole", file({idat(0, stream.size()), iend}), EPictureResult::kOk},
        {"split over four IDAT chunks, one empty",
         file({idat(0, 5), idat(5, 5), idat(5, half), idat(half, stream.size()), iend}),
         EPictureResult::kOk},
        {"bytes after IEND", Join(file({idat(0, stream.size()), iend}), {1, 2, 3, 4, 5, 6, 7}),
         EPictureResult::kOk},
        {"IDAT with a wrong CRC", file({Chunk("IDAT", stream, true), iend}),
         EPictureResult::kBroken},
        {"second IDAT with a wrong CRC",
         file({idat(0, half), Chunk("IDAT", Bytes(stream.begin() + half, stream.end()), true),
               iend}),
         EPictureResult::kBroken},
        {"IHDR with a wrong CRC", Join(Join(badIhdr, idat(0, stream.size())), iend),
         EPictureResult::kBroken},
        {"IDAT interrupted by another chunk",
         file({idat(0, half), Chunk("tEXt", {'a', 0}), idat(half, stream.size()), iend}),
         EPictureResult::kBroken},
        {"chunk and IDAT after the stream's end",
         file({idat(0, stream.size()), Chunk("tEXt", {'a', 0}), Chunk("IDAT", {1, 2}), iend}),
         EPictureResult::kOk},
        {"IDAT with a wrong CRC after the stream's end",
         file({idat(0, stream.size()), Chunk("IDAT", {1, 2, 3}, true), iend}), EPictureResult::kOk},
        {"bytes after the stream in its IDAT", file({Chunk("IDAT", Join(stream, {9, 9, 9})), iend}),
         EPictureResult::kOk},
        {"no IDAT", file({iend}), EPictureResult::kBroken},
        {"filter byte 5", file({streamOf(rows, rows.size(), 3 * rowSize, 5), iend}),
         EPictureResult::kBroken},
        {"one byte short", file({streamOf(rows, rows.size() - 1), iend}), EPictureResult::kBroken},
        {"a row short", file({streamOf(rows, rows.size() - rowSize), iend}),
         EPictureResult::kBroken},
        // libpng takes the rows it needs and lets the rest go with a warning.
        {"one byte too many", file({streamOf(rows, rows.size() + 1), iend}),
         EPictureResult::kBroken, false},
        {"a wrong Adler-32", file({Chunk("IDAT", badAdler), iend}), EPictureResult::kBroken},
        {"no Adler-32", file({idat(0, stream.size() - 4), iend}), EPictureResult::kBroken},
        {"corrupt deflate data", file({Chunk("IDAT", badData), iend}), EPictureResult::kBroken},
        {"chunk length over 2^31", Join(ihdr, Join(Big32(0x80000001u), {'t', 'E', 'X', 't'})),
         EPictureResult::kBroken},
        {"chunk type not letters", file({Chunk("tE1t", {}), idat(0, stream.size()), iend}),
         EPictureResult::kBroken},
        {"tEXt before IHDR",
         Join(pictureMaker::PngSignature(),
              Join(Chunk("tEXt", {'a', 0}), Bytes(ihdr.begin() + 8, ihdr.end()))),
         EPictureResult::kBroken},
        {"no signature", Bytes(ihdr.begin() + 1, ihdr.end()), EPictureResult::kNotPicture},
    };
    for (const SCase& c : cases) {
        const SRead ours = Ours(c.File);
        EXPECT_EQ(ours.Result, c.Expected) << c.Name;
        const SRead theirs = Libpng(c.File);
        EXPECT_EQ(ours.Result == theirs.Result, c.LibpngAgrees)
            << c.Name << ": libpng " << hostLib::PictureResultText(theirs.Result);
        if (ours.Result == EPictureResult::kOk) {
            EXPECT_EQ(LargestDifference(ours.Picture, theirs.Picture), 0) << c.Name;
        } else {
            EXPECT_TRUE(ours.Picture.Pixels.empty() && ours.Picture.Width == 0) << c.Name;
        }
    }
}

// Sides of 0 or over 2^31 - 1 are broken; a size over the cap is refused before a pixel buffer
// is allocated or the stream inflated (a stream that could not be inflated shows the order).
TEST(PngReader, HeaderSizesAreCheckedBeforeAnythingIsAllocated) {
    const Bytes junk = Chunk("IDAT", {0x78, 0x9c, 0xFF, 0xFF, 0xFF});
    auto header = [&](uint32_t width, uint32_t height) {
        Bytes out = pictureMaker::PngSignature();
        pictureMaker::PutChunk(out, "IHDR", pictureMaker::IhdrData(width, height, 6));
        return Join(out, junk);
    };
    struct SCase {
        uint32_t Width, Height;
        int64_t Cap;
        EPictureResult Expected;
    };
    for (const SCase& c :
         {SCase{100000, 100000, hostLib::kMaxPicturePixels, EPictureResult::kTooLarge},
          SCase{200, 200, 200 * 200 - 1, EPictureResult::kTooLarge},
          SCase{200, 200, 200 * 200, EPictureResult::kBroken},
          SCase{0, 5, 100, EPictureResult::kBroken}, SCase{5, 0, 100, EPictureResult::kBroken},
          SCase{0x80000000u, 1, hostLib::kMaxPicturePixels, EPictureResult::kBroken},
          SCase{1, 0xFFFFFFFFu, hostLib::kMaxPicturePixels, EPictureResult::kBroken}}) {
        const Bytes file = header(c.Width, c.Height);
        gLargestAllocation = 0;
        gCounting = true;
        const SRead ours = Ours(file, c.Cap);
        gCounting = false;
        EXPECT_EQ(ours.Result, c.Expected) << c.Width << "x" << c.Height;
        if (c.Expected == EPictureResult::kTooLarge || c.Width * c.Height == 0) {
            EXPECT_LT(gLargestAllocation, 1024u) << c.Width << "x" << c.Height;
        }
    }
}

}  // namespace
