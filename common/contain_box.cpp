/*
 * Keeps one side of the target, shrinks the other to the source's aspect, and centres the result.
 */
#include "common/contain_box.h"

namespace quadroll_common {

CropBox ContainBox(int64_t width, int64_t height, int32_t target_width, int32_t target_height) {
    // In 128 bits: a source may be a shape with large terms.
    using Wide = __int128;
    int64_t w = target_width, h = target_height;
    // Cross products compare the aspects without rounding. For 1920x1080 in 1000x1000 the height
    // is 2161920 / 3840 = 563, with y = 218. Source sides must be positive.
    if (Wide{width} * target_height > Wide{height} * target_width)
        h = static_cast<int64_t>((Wide{height} * target_width * 2 + width) / (Wide{width} * 2));
    else
        w = static_cast<int64_t>((Wide{width} * target_height * 2 + height) / (Wide{height} * 2));
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    return CropBox{static_cast<int32_t>((target_width - w) / 2), static_cast<int32_t>((target_height - h) / 2),
                   static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

}  // namespace quadroll_common
