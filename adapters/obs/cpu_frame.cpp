#include "adapters/obs/cpu_frame.h"

#include <vector>

#include "host/picture_layout.h"
#include "render/four_piece.h"

namespace quadroll_obs {

namespace {

// The 3-byte bottom-up picture the module draws on; row padding as the
// module's stride has it.
void ToPicture(const RgbaPlane& frame, int32_t width, int32_t height, int32_t stride, uint8_t* picture) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = frame.first + y * frame.stride;
        uint8_t* o = picture + static_cast<ptrdiff_t>(height - 1 - y) * stride;
        for (int32_t x = 0; x < width; ++x, in += 4, o += 3) {
            o[0] = in[0];
            o[1] = in[1];
            o[2] = in[2];
        }
    }
}

void FromPicture(const uint8_t* picture, int32_t width, int32_t height, int32_t stride, const RgbaPlane& frame) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = picture + static_cast<ptrdiff_t>(height - 1 - y) * stride;
        uint8_t* o = frame.first + y * frame.stride;
        for (int32_t x = 0; x < width; ++x, in += 3, o += 4) {
            o[0] = in[0];
            o[1] = in[1];
            o[2] = in[2];
            o[3] = 0xFF;
        }
    }
}

}  // namespace

void DrawRgbaFrame(const RgbaPlane& a, const RgbaPlane& b, const RgbaPlane& out, int32_t width, int32_t height,
                   bool vertical, bool reverse, float progress) {
    if (width <= 0 || height <= 0) return;
    const int32_t stride = quadroll::StrideForWidth(width);
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    thread_local std::vector<uint8_t> from, to, picture;
    from.resize(bytes);
    to.resize(bytes);
    picture.resize(bytes);
    ToPicture(a, width, height, stride, from.data());
    ToPicture(b, width, height, stride, to.data());
    const quadroll::Frame frame{picture.data(), from.data(), to.data(), stride, width, height,
                                vertical ? quadroll::RollStyle::kVertical : quadroll::RollStyle::kHorizontal,
                                reverse};
    quadroll::RenderFrame(frame, progress);
    FromPicture(picture.data(), width, height, stride, out);
}

}  // namespace quadroll_obs
