/*
 * Generates repeatable test pictures and measures how far two images differ in colour. MakePicture
 * seeds its generator from which alone, so the same arguments give the same bytes in separate
 * calls. CompareColour leaves alpha out; a caller that cares about it must compare the pixels
 * itself.
 */
#include "tests/frei0r/rgba_image.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/noise.h"

namespace frei0r_testing {

RgbaImage MakePicture(int which, uint32_t width, uint32_t height, bool noisyAlpha) {
    RgbaImage image(width, height);
    testing_support::SplitMix64 rng(0x51ED0000u + static_cast<uint32_t>(which));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // One draw per pixel serves both uses, the low 5 bits for colour and the top 8 for
            // alpha, so noisyAlpha leaves the colours unchanged.
            const auto noise = static_cast<uint32_t>(rng());
            const int n = static_cast<int>(noise & 0x1F);
            int r, g, b;
            if (which == 0) {
                const bool grid = x % 16 == 0 || y % 16 == 0;
                // The divisor falls back to 1 so that a picture one pixel wide does not divide by
                // zero.
                r = 180 + static_cast<int>(60 * x / (width > 1 ? width - 1 : 1));
                g = 60 + static_cast<int>(150 * y / (height > 1 ? height - 1 : 1));
                b = 30;
                if (grid) r /= 3, g /= 3, b /= 3;
            } else {
                const bool stripe = ((x + y) / 10) % 2 == 0;
                r = 20;
                g = stripe ? 200 : 90;
                b = stripe ? 120 : 220;
            }
            // Clamping before the subtraction keeps the result within a byte: r = 240 with n = 31
            // gives 255 - 15 = 240, and b = 10 with n = 0 stays 10.
            image.At(x, y, 0) = static_cast<uint8_t>(std::min(255, r + n) - n / 2);
            image.At(x, y, 1) = static_cast<uint8_t>(std::min(255, g + n) - n / 2);
            image.At(x, y, 2) = static_cast<uint8_t>(std::min(255, b + n) - n / 2);
            image.At(x, y, 3) = noisyAlpha ? static_cast<uint8_t>(noise >> 24) : 0xFF;
        }
    }
    return image;
}

ColourDifference CompareColour(const RgbaImage& a, const RgbaImage& b) {
    ColourDifference d;
    // The count comes from a, so b must have at least as many pixels.
    for (size_t p = 0; p < a.pixels.size(); ++p) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) {
            const int delta = std::abs(int{a.Bytes()[p * 4 + c]} - int{b.Bytes()[p * 4 + c]});
            if (delta > d.largest) d.largest = delta;
            differs = differs || delta != 0;
        }
        if (differs) ++d.pixels;
    }
    return d;
}

}  // namespace frei0r_testing
