// The progress quadrollmix draws at a stream time: frame counts at the
// output rate, so frame k of a span of n - 1 frames is render's k / (n - 1)
// even where a frame lasts no whole number of nanoseconds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "adapters/gstreamer/mix_progress.h"

namespace {

using quadroll_gst::MixProgress;
using quadroll_gst::MixTiming;

// GStreamer's time of frame k at fps_n / fps_d: k x fps_d x 1 s / fps_n,
// rounded down (gst_util_uint64_scale).
uint64_t FrameTime(uint64_t k, int32_t fps_n, int32_t fps_d) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(k) * static_cast<uint64_t>(fps_d) * 1000000000u /
                                 static_cast<uint64_t>(fps_n));
}

struct RateCase {
    int32_t fps_n, fps_d;
    int frames;      // n
    int offset;      // in frames
};

TEST(MixProgressTest, FrameKOfASpanIsKOverNMinusOne) {
    const RateCase cases[] = {{25, 1, 9, 0}, {30000, 1001, 31, 0}, {30000, 1001, 12, 5},
                              {24000, 1001, 100, 3}, {60, 1, 2, 0}, {1, 7, 4, 1}};
    for (const RateCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fps_n << "/" << c.fps_d << " n " << c.frames << " offset " << c.offset);
        MixTiming t;
        t.fps_n = c.fps_n;
        t.fps_d = c.fps_d;
        t.offset = FrameTime(static_cast<uint64_t>(c.offset), c.fps_n, c.fps_d);
        t.duration = FrameTime(static_cast<uint64_t>(c.frames - 1), c.fps_n, c.fps_d);
        for (int k = 0; k < c.offset + c.frames + 2; ++k) {
            const int i = k - c.offset;
            const float want = i <= 0 ? 0.0f
                               : i >= c.frames - 1 ? 1.0f
                                                   : static_cast<float>(i) / static_cast<float>(c.frames - 1);
            EXPECT_EQ(MixProgress(t, FrameTime(static_cast<uint64_t>(k), c.fps_n, c.fps_d)), want) << "frame " << k;
        }
    }
}

TEST(MixProgressTest, PositionHoldsWhileDurationIsZeroAndEdgesClamp) {
    struct Case {
        double position;
        uint64_t duration, offset, time;
        float want;
    } const cases[] = {
        {0.3, 0, 0, 123456789, 0.3f},                 // position, whatever the time
        {std::nan(""), 0, 0, 0, 0.0f},                 // NaN position
        {0.7, 1000000000, 2000000000, 1000000000, 0.0f},  // before the offset
        {0.7, 1000000000, 0, 5000000000, 1.0f},        // after the end
        {0.0, 10000000, 0, 0, 1.0f},                   // under half a frame at 25/1: a cut
        {0.0, UINT64_MAX, 0, UINT64_MAX / 2, 0.5f},    // no overflow at the largest times
    };
    for (const Case& c : cases) {
        MixTiming t;
        t.position = c.position;
        t.duration = c.duration;
        t.offset = c.offset;
        EXPECT_EQ(MixProgress(t, c.time), c.want) << c.duration << " at " << c.time;
    }
}

}  // namespace
