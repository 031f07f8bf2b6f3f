// alpha_code.h - an alpha value carried through the roll in colour bytes.
//
// The roll moves whole pixels and darkens a moved pixel's three colour
// bytes alike, by 0 .. 30 (render/roll_line.h); it sets every fourth byte.
// So a frame drawn on pictures whose colour bytes code each pixel's alpha
// tells, pixel by pixel, the alpha of the source pixel whose colour the
// frame shows there: the middle byte, 255 before, gives the darkening, and
// the other two, 32 or more before and so never floored at 0, give the
// alpha's high seven bits and its low bit once that darkening is added
// back. Three bytes in the order of either pixel form (the fourth of a
// 4-byte pixel is not read).
#pragma once

#include <cstdint>

namespace quadroll {

inline void CodeAlpha(uint8_t alpha, uint8_t* colour) {
    colour[0] = static_cast<uint8_t>(32 + (alpha >> 1));
    colour[1] = 255;
    colour[2] = static_cast<uint8_t>(32 + (alpha & 1));
}

// A drawn pixel of coded pictures back to the alpha it shows.
inline uint8_t AlphaOfCode(const uint8_t* colour) {
    const int darken = 255 - colour[1];
    return static_cast<uint8_t>(((colour[0] + darken - 32) << 1) | (colour[2] + darken - 32));
}

}  // namespace quadroll
