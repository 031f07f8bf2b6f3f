/*
 * Keeps one side of the picture, cuts the other to the target's aspect, and centres what is left.
 */
#include "common/cover_crop.h"

namespace quadroll_common {

CropBox CoverCrop(int32_t width, int32_t height, int64_t target_width, int64_t target_height) {
    int64_t cropW = width, cropH = height;
    // In 128 bits: a target may be an aspect ratio with large terms.
    using Wide = __int128;
    // A picture wider than the target loses width, otherwise height: 1920x1080 for 1:1 keeps
    // 1080x1080 from x = 420. Target sides must be positive, as they are divisors.
    if (Wide{width} * target_height > Wide{height} * target_width)
        cropW = static_cast<int64_t>((Wide{height} * target_width + target_height / 2) / target_height);
    else
        cropH = static_cast<int64_t>((Wide{width} * target_height + target_width / 2) / target_width);
    if (cropW < 1) cropW = 1;
    if (cropH < 1) cropH = 1;
    return CropBox{static_cast<int32_t>((width - cropW) / 2), static_cast<int32_t>((height - cropH) / 2),
                   static_cast<int32_t>(cropW), static_cast<int32_t>(cropH)};
}

}  // namespace quadroll_common
