// module_reference.h - what the editor's module renders for two frei0r
// frames, obtained through the built quadroll.so.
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

}  // namespace frei0r_testing
