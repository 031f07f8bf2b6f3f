// module_reference.h - what the editor's module renders for two frei0r
// frames, obtained through the built quadroll.so; and the options'
// compositions of such frames, built literally, for the adapters' tests.
//
// The frames are laid out here independently of the adapter: bottom-up,
// 3 bytes per pixel in R, G, B order (the adapter uses B, G, R; the module
// treats the channels alike, so both must agree), rows padded to the
// module's stride. The result is a top-down RGBA frame with alpha 0xFF.
#pragma once

#include <cstdint>

#include "tests/frei0r/rgba_image.h"

namespace frei0r_testing {

RgbaImage RenderThroughModule(const RgbaImage& from, const RgbaImage& to, float progress, uint32_t effectFlags,
                              uint8_t options);

// The image mirrored left and right (columns) and/or top and bottom (rows).
RgbaImage Mirrored(const RgbaImage& image, bool columns, bool rows);

// The frame an adapter draws with a mirror and, when keepAlpha, the alpha
// kept: the mirror of the module's frame of the mirrored pictures; with
// keepAlpha each pixel's alpha that of the source pixel whose colour it
// shows, found by drawing position-coded pictures through the same
// composition (red 32 + x, green 32 + y, blue 255 in FROM and 128 in TO:
// the roll darkens a moved pixel's three bytes alike by 0 .. 30, so blue
// tells the picture and the darkening, red and green the pixel). Pictures
// up to 223 pixels a side; else alpha 0xFF. A coded pixel that decodes to
// no source pixel makes *decoded false.
RgbaImage RenderComposition(const RgbaImage& from, const RgbaImage& to, float progress, uint32_t effectFlags,
                            uint8_t options, bool mirrorColumns, bool mirrorRows, bool keepAlpha, bool* decoded);

}  // namespace frei0r_testing
