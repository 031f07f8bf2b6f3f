// cpu_frame.h - one frame of the roll drawn by the processor on two
// top-down RGBA pictures (OBS's GS_RGBA bytes: R, G, B, A in memory), the
// CPU path's drawing, by render/'s 4-byte form in place. Free of OBS
// headers.
//
// The colour bytes are the module's on the bottom-up picture the two
// convert to; every output alpha byte is 0xFF. With options
// (render/rgba_options.h) the frame is mirrored, or keeps the alpha of the
// pixel each output pixel shows, as that file composes them. Strides are bytes from one
// row to the next (a mapped stage surface's line size); pictures whose
// strides differ from the output's are packed into a buffer first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/rgba_options.h"

namespace quadroll_obs {

struct RgbaPlane {
    uint8_t* first;     // the top row
    ptrdiff_t stride;   // bytes, >= 4 x width
};

class CpuFrame {
  public:
    void Draw(const RgbaPlane& a, const RgbaPlane& b, const RgbaPlane& out, int32_t width, int32_t height,
              bool vertical, bool reverse, float progress, const quadroll::RgbaOptions& options = {});

  private:
    std::vector<uint8_t> packedA_, packedB_;
};

}  // namespace quadroll_obs
