// module_frame.h - the module's frame for two top-down pictures, drawn the
// way the editor asks for it.
//
// The pictures are packed rows, top line first, `pixel_bytes` (3 or 4) per
// pixel; the first three bytes of a pixel are handed to the module as its
// B, G, R (in that order, or reversed when `reversed`, for R, G, B data).
// They go into the editor's layout (bottom-up rows padded to 4 bytes), the
// output buffer starts as a copy of FROM, and the frame comes back in the
// pictures' own layout; a fourth byte comes back as 0xFF. The rectangle is
// on screen: X, Y its top-left corner from the picture's top-left.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/frame_request.h"

namespace testing_support {

struct TopDownLayout {
    int32_t width = 0, height = 0;
    int pixel_bytes = 3;
    bool reversed = false;  // R, G, B rather than B, G, R
};

std::vector<uint8_t> ModuleFrame(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to,
                                 const TopDownLayout& layout, float progress, uint32_t effectFlags, uint8_t options,
                                 FrameRect screenRect);

}  // namespace testing_support
