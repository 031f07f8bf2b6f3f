// image.h - a picture as files hold it and people look at it: top line
// first, rows packed, 3 bytes per pixel in R, G, B order; the alpha, where a
// picture has one, beside it, one byte per pixel (straight, not
// premultiplied). Sizes are in
// pixels; the code that makes one keeps them within picture_limits.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quadroll_common {

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
    std::vector<uint8_t> alpha;  // width * height, or empty: opaque

    Image() = default;
    Image(int32_t w, int32_t h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {}
    uint8_t* Pixel(int32_t x, int32_t y) { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
    const uint8_t* Pixel(int32_t x, int32_t y) const {
        return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    }
};

}  // namespace quadroll_common
