// rgba_options.h - a 4-byte frame (rgba_frame.h) drawn with the options
// that compose around the roll: a mirroring, and the inputs' alpha kept.
//
// Mirror (mirror.h): the frame is the mirror of the plain frame of the
// mirrored pictures, inside the rectangle. Mirroring rows costs nothing: the
// three pictures are handed to the roll from their last rectangle row with
// the row step negated. Mirroring columns copies both inputs' rectangles
// mirrored into the scratch and reverses the output's rows in place.
//
// keepAlpha: every output pixel's fourth byte is the fourth byte of the
// source pixel whose colour it shows (straight alpha; darkening never
// changes it): the frame is RenderRgbaFrameKeepingAlpha's, whose kernels
// carry each moved pixel's fourth byte along, and the mirror's copies move
// whole pixels. Off, the fourth byte is 0xFF as in RenderRgbaFrame.
//
// With neither option the call is RenderRgbaFrame itself. The colour bytes
// are always those of the plain frame of the (mirrored) pictures. The
// scratch (only a column mirror uses it) grows to what a call needs and is
// kept for the next; one scratch serves one call at a time. The output may
// not overlap a source.
#pragma once

#include <cstdint>
#include <vector>

#include "render/mirror.h"
#include "render/rgba_frame.h"

namespace quadroll {

struct RgbaOptions {
    Mirror mirror = Mirror::kNone;
    bool keepAlpha = false;
};

struct RgbaScratch {
    std::vector<uint8_t> from, to;         // mirrored inputs
};

// Throws std::bad_alloc only when the scratch cannot grow.
void RenderRgbaFrameWith(const RgbaFrame& frame, float progress, const RgbaOptions& options, RgbaScratch& scratch);

}  // namespace quadroll
