// PNG pixels to grey as libpng's simplified reader makes them for grey output on white, so a
// picture reads the same whichever reader takes it. Grey stays as it is. A colour becomes the
// luminance of its linear light: libpng takes each channel to 8-bit linear light through the
// gamma 1/0.45455, weighs them 6968 : 23434 : 2366 (of 32768) and takes the sum back; grey and
// alpha is composited on white in that same 8-bit linear light. These match libpng exactly (every
// RGB colour and every grey and alpha pair). RGBA is composited in 16-bit light of the sRGB curve,
// which libpng takes back to sRGB through an approximation of its own: there the two readers
// differ by at most one step, in a few pixels in a hundred.
#include <algorithm>
#include <cmath>

#include "PngReaders.h"

namespace hostLib {
namespace {

constexpr double kGamma = 1 / 0.45455;
constexpr uint32_t kWhiteLinear = 65535;

double SrgbToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

SGreyTables MakeTables() {
    SGreyTables t{};
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        t.ToLinear[i] = static_cast<uint8_t>(std::lround(255 * std::pow(v, kGamma)));
        t.FromLinear[i] = static_cast<uint8_t>(std::lround(255 * std::pow(v, 1 / kGamma)));
        t.SrgbLinear[i] = static_cast<uint16_t>(std::lround(kWhiteLinear * SrgbToLinear(v)));
        // The composite at the middle between value i - 1 and i rounds up to i.
        t.SrgbBounds[i] = i == 0 ? 0
                                 : static_cast<uint32_t>(std::ceil(
                                       kWhiteLinear * 255.0 * SrgbToLinear((i - 0.5) / 255.0)));
    }
    return t;
}

// libpng's png_composite: fg over bg with alpha, all 8-bit.
uint8_t Composite(unsigned fg, unsigned alpha, unsigned bg) {
    const unsigned sum = fg * alpha + bg * (255 - alpha) + 128;
    return static_cast<uint8_t>((sum + (sum >> 8)) >> 8);
}

uint8_t GreyOfColour(const SGreyTables& t, unsigned r, unsigned g, unsigned b) {
    if (r == g && g == b) {
        return static_cast<uint8_t>(r);
    }
    const unsigned linear =
        (6968 * t.ToLinear[r] + 23434 * t.ToLinear[g] + 2366 * t.ToLinear[b] + 16384) >> 15;
    return t.FromLinear[linear];
}

}  // namespace

const SGreyTables& GreyTables() {
    static const SGreyTables tables = MakeTables();
    return tables;
}

void GreyRow(int colourType, const uint8_t* row, size_t width, uint8_t* grey) {
    const SGreyTables& t = GreyTables();
    switch (colourType) {
        case 2:
            for (size_t x = 0; x < width; ++x, row += 3) {
                grey[x] = GreyOfColour(t, row[0], row[1], row[2]);
            }
            return;
        case 4:
            for (size_t x = 0; x < width; ++x, row += 2) {
                const unsigned alpha = row[1];
                grey[x] = alpha == 255 ? row[0]
                          : alpha == 0 ? 255
                                       : t.FromLinear[Composite(t.ToLinear[row[0]], alpha, 255)];
            }
            return;
        default:  // 6
            for (size_t x = 0; x < width; ++x, row += 4) {
                const unsigned alpha = row[3];
                const uint8_t colour = GreyOfColour(t, row[0], row[1], row[2]);
                if (alpha == 255 || alpha == 0) {
                    grey[x] = alpha == 0 ? 255 : colour;
                    continue;
                }
                const uint32_t light = t.SrgbLinear[colour] * alpha + kWhiteLinear * (255 - alpha);
                grey[x] = static_cast<uint8_t>(
                    std::upper_bound(t.SrgbBounds, t.SrgbBounds + 256, light) - t.SrgbBounds - 1);
            }
            return;
    }
}

}  // namespace hostLib
