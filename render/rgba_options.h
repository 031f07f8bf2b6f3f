// rgba_options.h - a 4-byte frame (rgba_frame.h) drawn with the options
// that compose around the roll: a mirroring, and the inputs' alpha kept.
//
// Mirror (mirror.h): the frame is the mirror of the plain frame of the
// mirrored pictures, inside the rectangle, drawn at the plain frame's cost
// (RenderRgbaFrame with a Mirror, rgba_frame.h): nothing is copied mirrored.
//
// keepAlpha: every output pixel's fourth byte is the fourth byte of the
// source pixel whose colour it shows (straight alpha; darkening never
// changes it): the frame is RenderRgbaFrameKeepingAlpha's, whose kernels
// carry each moved pixel's fourth byte along. Off, the fourth byte is 0xFF
// as in RenderRgbaFrame.
//
// With neither option the call is RenderRgbaFrame itself. The colour bytes
// are always those of the plain frame of the (mirrored) pictures. Nothing
// is allocated or kept, as for RenderRgbaFrame. The output may not overlap
// a source.
#pragma once

#include <cstdint>

#include "render/mirror.h"
#include "render/rgba_frame.h"

namespace quadroll {

struct RgbaOptions {
    Mirror mirror = Mirror::kNone;
    bool keepAlpha = false;
};

void RenderRgbaFrameWith(const RgbaFrame& frame, float progress, const RgbaOptions& options);

}  // namespace quadroll
