/*
 * Sizes three guarded buffers for one picture shape, fills them with noise, guards included, and
 * builds requests that point into them, so a request is good only while its set lives.
 */
#include "tests/support/picture_set.h"

#include "tests/support/frame_request.h"

namespace testing_support {

PictureSet::PictureSet(int32_t w, int32_t r, uint32_t seed) : width(w), rows(r), stride(PICTURE_STRIDE(w)) {
    SetHeaderWidth(header, width);
    const size_t total = pictureBytes() + 2 * kGuard;
    from.resize(total);
    to.resize(total);
    out.resize(total);
    // The three seeds differ within a set and between neighbouring sets: seed 1 gives 4, 5, 6 and
    // seed 2 gives 7, 8, 9.
    FillNoise(from, seed * 3 + 1);
    FillNoise(to, seed * 3 + 2);
    FillNoise(out, seed * 3 + 3);
}

EffRequest PictureSet::Request(float progress, uint32_t effectFlags, uint8_t options, int32_t rectX,
                               int32_t rectY, int32_t rectWidth, int32_t rectHeight) {
    return FrameRequest(outBits(), fromBits(), toBits(), header, progress, effectFlags, options,
                        {rectX, rectY, rectWidth, rectHeight});
}

}  // namespace testing_support
