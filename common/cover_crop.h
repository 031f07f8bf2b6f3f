// cover_crop.h - how a picture is fitted to another size without
// distortion: scaled to cover it, the overflow cropped evenly from both
// sides. CoverCrop is the part of the picture that is kept; the CLI
// (render, join) and the page fit pictures by it.
#pragma once

#include <cstdint>

namespace quadroll_common {

struct CropBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The largest centred part of a width x height picture that has the aspect
// of target_width x target_height (at least one pixel a side), rounded to
// the nearest pixel. Targets may be aspect ratios with large terms.
CropBox CoverCrop(int32_t width, int32_t height, int64_t target_width, int64_t target_height);

}  // namespace quadroll_common
