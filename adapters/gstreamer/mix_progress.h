// mix_progress.h - the progress of the frame quadrollmix outputs at a time.
//
// With a duration of zero the element shows its position property. With a
// duration D > 0 and an offset O (nanoseconds, as GStreamer times are) the
// transition starts at stream time O and ends at O + D, counted in whole
// frames of the output rate: the frame at time t shows progress
// round((t - O) x rate) / round(D x rate), clamped to 0 .. 1. Counting
// frames rather than nanoseconds keeps frame k at exactly k / (n - 1) at any
// rate (30000/1001 has no whole number of nanoseconds per frame), so with
// D = (n - 1) frames the element draws the frames `quadroll render --frames
// n` draws. A span shorter than half a frame is a cut at O.
//
// An easing (render/easing.h) applies where the element counts frames: frame
// k of the span is drawn at e(k / span), the binary64 quotient eased and
// rounded once, as `quadroll render --easing` draws its frame k. The
// position property is a progress and is taken as given.
#pragma once

#include <cstdint>

#include "render/easing.h"

namespace quadroll_gst {

struct MixTiming {
    double position = 0.0;     // 0 .. 1, used while duration is 0
    uint64_t duration = 0;     // nanoseconds; 0: use position
    uint64_t offset = 0;       // nanoseconds, stream time of the first frame
    int32_t fps_n = 25, fps_d = 1;  // the output rate, both > 0
    quadroll::Easing easing = quadroll::Easing::kLinear;  // with duration only
};

float MixProgress(const MixTiming& timing, uint64_t stream_time);

}  // namespace quadroll_gst
