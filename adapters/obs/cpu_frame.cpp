#include "adapters/obs/cpu_frame.h"

#include <cstring>

#include "render/rgba_frame.h"

namespace quadroll_obs {

namespace {

// `plane` with rows `stride` apart, copied into `packed` when its rows lie
// otherwise.
const uint8_t* WithStride(const RgbaPlane& plane, ptrdiff_t stride, int32_t width, int32_t height,
                          std::vector<uint8_t>& packed) {
    if (plane.stride == stride) return plane.first;
    packed.resize(static_cast<size_t>(stride) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(packed.data() + y * stride, plane.first + y * plane.stride, static_cast<size_t>(width) * 4);
    }
    return packed.data();
}

}  // namespace

void CpuFrame::Draw(const RgbaPlane& a, const RgbaPlane& b, const RgbaPlane& out, int32_t width, int32_t height,
                    bool vertical, bool reverse, float progress, const quadroll::RgbaOptions& options) {
    if (width <= 0 || height <= 0) return;
    const ptrdiff_t stride = out.stride;
    const uint8_t* from = WithStride(a, stride, width, height, packedA_);
    const uint8_t* to = WithStride(b, stride, width, height, packedB_);
    // Buffer row 0 is the bottom line: the top-down pictures are handed in
    // from their last row with a negative step.
    const ptrdiff_t last = (height - 1) * stride;
    const quadroll::RgbaFrame frame{out.first + last,
                                    from + last,
                                    to + last,
                                    -stride,
                                    0,
                                    0,
                                    width,
                                    height,
                                    vertical ? quadroll::RollStyle::kVertical : quadroll::RollStyle::kHorizontal,
                                    reverse};
    quadroll::RenderRgbaFrameWith(frame, progress, options);
}

}  // namespace quadroll_obs
