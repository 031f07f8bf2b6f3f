// demo_pictures.h - the two pictures of the demo, drawn in code at any size
// (at least 16 x 16).
//
// DemoFrom: the picture that rolls away. Each quarter has its own colour,
// a gradient that brightens toward one side, diagonal stripes and a large
// number 1 to 4 in the order the quarters roll (top left, top right, bottom
// right, bottom left), so the mirrored back of a curl reads backwards.
// DemoTo: the picture uncovered behind it: a dark blue-to-teal sky with
// off-centre rings, a checkered floor and the word "TO".
#pragma once

#include <cstdint>

#include "common/image.h"

namespace quadroll_common {

Image DemoFrom(int32_t width, int32_t height);
Image DemoTo(int32_t width, int32_t height);

}  // namespace quadroll_common
