#include "adapters/gstreamer/mix_progress.h"

namespace quadroll_gst {

namespace {

constexpr uint64_t kSecond = 1000000000;

// round(ns x fps_n / (fps_d x 1 s)), halves up, in 128 bits: no product
// of a 64-bit time and a 31-bit rate overflows.
uint64_t Frames(uint64_t ns, int32_t fps_n, int32_t fps_d) {
    const unsigned __int128 den = static_cast<unsigned __int128>(fps_d) * kSecond;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(ns) * static_cast<uint32_t>(fps_n) + den / 2) / den);
}

}  // namespace

float MixProgress(const MixTiming& t, uint64_t stream_time) {
    double progress;
    if (t.duration == 0) {
        progress = t.position;
    } else {
        const uint64_t span = Frames(t.duration, t.fps_n, t.fps_d);
        if (stream_time < t.offset) {
            progress = 0.0;
        } else {
            const uint64_t elapsed = Frames(stream_time - t.offset, t.fps_n, t.fps_d);
            if (span == 0) progress = 1.0;
            else if (elapsed >= span) progress = 1.0;
            // Exact operands below 2^53 frames, one rounding; below 2^24 the
            // float of this quotient is the float quotient `quadroll render`
            // takes (binary64 has more than twice float's digits).
            else if (t.easing == quadroll::Easing::kLinear) progress = static_cast<double>(elapsed) / static_cast<double>(span);
            else return quadroll::EasedProgress(t.easing, static_cast<double>(elapsed) / static_cast<double>(span));
        }
    }
    // NaN fails both comparisons and ends at 0; the narrowing is then defined.
    progress = progress >= 1.0 ? 1.0 : (progress > 0.0 ? progress : 0.0);
    return static_cast<float>(progress);
}

}  // namespace quadroll_gst
