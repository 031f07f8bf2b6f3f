/*
 * Copies pixels between a packed 4-byte frame and a padded 3-byte picture, turning the line order
 * upside down and swapping the first and third bytes of each pixel. The two functions mirror each
 * other, so a round trip gives back the colour bytes and sets alpha to 0xFF.
 */
#include "adapters/frei0r/dib_picture.h"

#include <cstddef>
#include <cstring>

#include "host/picture_layout.h"

namespace quadroll_frei0r {

namespace {

size_t Stride(uint32_t width) { return static_cast<size_t>(quadroll::StrideForWidth(static_cast<int32_t>(width))); }

}  // namespace

void FrameToDib(const uint32_t* frame, uint32_t width, uint32_t height, uint8_t* picture) {
    const size_t stride = Stride(width);
    const auto* src = reinterpret_cast<const uint8_t*>(frame);
    for (uint32_t line = 0; line < height; ++line) {
        // Image line 0 (top) is the last buffer row of a bottom-up picture.
        const uint8_t* in = src + static_cast<size_t>(line) * width * 4;
        uint8_t* out = picture + static_cast<size_t>(height - 1 - line) * stride;
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

void DibToFrame(const uint8_t* picture, uint32_t width, uint32_t height, uint32_t* frame) {
    const size_t stride = Stride(width);
    auto* dst = reinterpret_cast<uint8_t*>(frame);
    for (uint32_t line = 0; line < height; ++line) {
        const uint8_t* in = picture + static_cast<size_t>(height - 1 - line) * stride;
        uint8_t* out = dst + static_cast<size_t>(line) * width * 4;
        for (uint32_t x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0xFF;
        }
    }
}

}  // namespace quadroll_frei0r
