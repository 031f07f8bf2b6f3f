// rgba_image.h - frames the way a frei0r host passes them, and the two
// generated pictures the tests mix.
//
// An RgbaImage is width x height pixels, top line first, rows tightly
// packed; pixel bytes in memory are R, G, B, A (F0R_COLOR_MODEL_RGBA8888).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frei0r_testing {

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // width * height

    RgbaImage() = default;
    RgbaImage(uint32_t w, uint32_t h, uint32_t fill = 0) : width(w), height(h), pixels(size_t{w} * h, fill) {}

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
    // Channel c (0 R, 1 G, 2 B, 3 A) of pixel (x, y), y counted from the top.
    uint8_t& At(uint32_t x, uint32_t y, int c) { return Bytes()[(size_t{y} * width + x) * 4 + c]; }
    uint8_t At(uint32_t x, uint32_t y, int c) const { return Bytes()[(size_t{y} * width + x) * 4 + c]; }
};

// Two clearly different pictures, both with per-pixel noise so that a
// pixel taken from the wrong place or the wrong picture shows: which 0 is a
// warm gradient with a dark grid, which 1 cool diagonal stripes. Alpha is
// 0xFF, or noise too when noisyAlpha is set.
RgbaImage MakePicture(int which, uint32_t width, uint32_t height, bool noisyAlpha = false);

// Largest difference of one colour byte (R, G or B) between two images of
// one size, and how many pixels differ in colour at all.
struct ColourDifference {
    int largest = 0;
    size_t pixels = 0;
};
ColourDifference CompareColour(const RgbaImage& a, const RgbaImage& b);

}  // namespace frei0r_testing
