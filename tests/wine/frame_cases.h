// frame_cases.h - one fixed list of frame requests, the same on every build.
//
// The Windows test host and the Linux parity check each build this list,
// render it with their module and compare the output pictures, so the list
// depends on nothing but this code: std::mt19937 (fully specified) drawn
// with plain modulo, and progress kept as a bit pattern. A float never
// travels through a function result, where a 32-bit x87 return would quiet
// a signalling NaN.
//
// Every request lies inside the host's contract: the rectangle is inside
// the picture, which PictureSet(width, rows, seed) lays out with guards.
#pragma once

#include <cstdint>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/support/picture_set.h"

namespace wine_tests {

struct FrameCase {
    int32_t width, rows;                          // the picture
    int32_t rectX, rectY, rectWidth, rectHeight;  // the rectangle inside it
    uint32_t effectFlags;
    uint8_t options;
    uint32_t progressBits;                        // IEEE binary32 pattern
    uint32_t seed;                                // picture contents
};

constexpr int kRandomFrames = 6000;

// The table of special progress values in every style, forward and
// reversed, on odd rectangles in padded pictures, then kRandomFrames random
// requests.
std::vector<FrameCase> FrameCases();

// The request for one case on its pictures; progress set bit for bit.
EffRequest MakeRequest(const FrameCase& c, testing_support::PictureSet& pictures);

// The case fields as 10 little-endian words, to tie a stored frame to the
// request it answers.
void DescribeCase(const FrameCase& c, uint32_t words[10]);

}  // namespace wine_tests
