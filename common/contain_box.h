// contain_box.h - where a picture goes when it is fitted inside another
// size without distortion: scaled to fit, centred, the rest padded.
// ContainBox is that place; the CLI (render, join) and the page pad by it.
#pragma once

#include <cstdint>

#include "common/cover_crop.h"

namespace quadroll_common {

// The centred part of target_width x target_height with the aspect of a
// width x height picture, as large as fits (at least one pixel a side),
// rounded to the nearest pixel. The source's sides may be a shape with
// large terms (a clip's display shape counted in the target's pixels).
CropBox ContainBox(int64_t width, int64_t height, int32_t target_width, int32_t target_height);

}  // namespace quadroll_common
