// How two clips become one: sizes, rates and frame counts of each part.
#include <gtest/gtest.h>

#include "cli/media/join_plan.h"
#include "cli/plumbing/cli_error.h"

namespace quadroll_cli {
namespace {

// Builds clip descriptions in memory, so planning is tested without opening a media file. The
// tests adjust a clip or a request, call PlanJoin, and compare the returned plan or the text of
// the exception it throws. ONE sets the output's size and shape unless the request overrides them,
// and both clips are counted in frames of the output rate. Fields not set here keep their ClipInfo
// defaults until a test changes them; Rate{} stands for an unknown rate and -1 seconds for an
// unknown length.
ClipInfo Clip(const char* path, int32_t w, int32_t h, Rate rate, double seconds) {
    ClipInfo clip;
    clip.path = path;
    clip.width = w;
    clip.height = h;
    clip.rate = rate;
    clip.duration = seconds;
    return clip;
}

// TWO runs at 50 fps but is counted at ONE's rate: 3 * 29.97 rounds to 90, not 150. The transition
// overlaps both clips, so it is subtracted once: 120 + 90 - 30 = 180.
TEST(PlanJoinTest, PartsAreCountedInOutputFrames) {
    const ClipInfo one = Clip("one.mp4", 640, 360, Rate{30000, 1001}, 4.0);
    ClipInfo two = Clip("two.mp4", 1920, 1080, Rate{50, 1}, 3.0);
    two.has_audio = true;
    JoinRequest request;
    request.duration = 1.0;
    const JoinPlan plan = PlanJoin(one, two, request);
    EXPECT_EQ(plan.width, 640);
    EXPECT_EQ(plan.height, 360);
    EXPECT_EQ(plan.rate.Text(), "30000/1001");
    EXPECT_EQ(plan.one_frames, 120);  // round(4 * 29.97)
    EXPECT_EQ(plan.two_frames, 90);
    EXPECT_EQ(plan.transition_frames, 30);
    EXPECT_EQ(plan.total_frames(), 180);
    EXPECT_FALSE(plan.one_audio);
    EXPECT_TRUE(plan.two_audio);
    // At 48000 samples a second, 1.001 s is 48048 samples; treating the rate as a plain 30 fps
    // would give 48000.
    EXPECT_EQ(plan.Samples(30), 48048);  // 30 frames at 30000/1001 are 1.001 s

    // The same clips again, with explicit choices that must win over what ONE would give: 4 s at
    // 25 fps is now 100 frames, and TWO's sound is dropped although the clip has some.
    request.size = Size{320, 240};
    request.fps = Rate{25, 1};
    request.audio = false;
    const JoinPlan asked = PlanJoin(one, two, request);
    EXPECT_EQ(asked.width, 320);
    EXPECT_EQ(asked.rate.Text(), "25");
    EXPECT_EQ(asked.one_frames, 100);
    EXPECT_FALSE(asked.two_audio);
}

// The output shows ONE's display shape in square pixels unless --keep-sar
// keeps ONE's own; it takes ONE's fields when the request keeps them.
TEST(PlanJoinTest, ShapeAndFieldsComeFromOne) {
    // Square pixels are reached by changing the width while the height stays 1080: 1440 * 4 / 3 =
    // 1920, and 720 * 10 / 11 = 654.5 rounds to 655.
    struct Case {
        const char* name;
        PixelAspect sar;
        int32_t width;
        bool keep_sar, keep_fields;
        int32_t out_width;
        PixelAspect out_sar;
        Scan out_scan;
    } cases[] = {
        {"anamorphic HD", {4, 3}, 1440, false, true, 1920, {1, 1}, Scan::kTopFirst},
        {"anamorphic HD, kept", {4, 3}, 1440, true, true, 1440, {4, 3}, Scan::kTopFirst},
        {"NTSC DV, narrow pixels", {10, 11}, 720, false, false, 655, {1, 1}, Scan::kProgressive},
        {"square", {1, 1}, 1920, false, true, 1920, {1, 1}, Scan::kTopFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipInfo one = Clip("one.mts", c.width, 1080, Rate{25, 1}, 2.0);
        one.sar = c.sar;
        // ONE is interlaced in each case, so a progressive result can come only from keep_fields
        // being false.
        one.scan = Scan::kTopFirst;
        JoinRequest request;
        request.keep_sar = c.keep_sar;
        request.keep_fields = c.keep_fields;
        const JoinPlan plan = PlanJoin(one, Clip("two.mp4", 1920, 1080, Rate{25, 1}, 2.0), request);
        EXPECT_EQ(plan.width, c.out_width);
        EXPECT_EQ(plan.height, 1080);
        EXPECT_EQ(plan.sar, c.out_sar);
        EXPECT_EQ(plan.scan, c.out_scan);
    }
}

// The layout both sides share is kept when the codecs take it; anything
// else is stereo. A side without sound takes the other's.
TEST(PlanJoinTest, SoundLayoutIsSharedOrStereo) {
    // Sharing a layout is not enough: 7.1 on both sides still becomes stereo. 5.1(side) and 5.1
    // count as the same layout and come out as 5.1.
    struct Case {
        const char* one;
        const char* two;  // "" for no sound
        const char* out;
    } cases[] = {
        {"5.1", "5.1", "5.1"},          {"5.1(side)", "5.1", "5.1"}, {"5.1", "stereo", "stereo"},
        {"mono", "stereo", "stereo"},   {"mono", "mono", "mono"},    {"5.1", "", "5.1"},
        {"7.1", "7.1", "stereo"},       {"4 channels", "", "stereo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.one) + " + " + c.two);
        ClipInfo one = Clip("one.mp4", 64, 48, Rate{25, 1}, 2.0), two = Clip("two.mp4", 64, 48, Rate{25, 1}, 2.0);
        one.has_audio = true;
        one.channel_layout = c.one;
        // Tests the first character, so an empty string makes the side silent and its layout must
        // not influence the result.
        two.has_audio = *c.two != 0;
        two.channel_layout = c.two;
        EXPECT_EQ(PlanJoin(one, two, JoinRequest{}).channel_layout, c.out);
    }
}

// The still has no rate of its own, and TWO's 30 fps is not taken in its place: the output runs at
// 25. The still's 3 requested seconds become 75 frames, and TWO's 2 seconds become 50.
TEST(PlanJoinTest, StillsLastTheirSecondsAndLeaveTheRate) {
    ClipInfo still = Clip("title.png", 64, 48, Rate{}, -1);
    still.still = true;
    JoinRequest request;
    request.still_seconds = 3;
    const JoinPlan plan = PlanJoin(still, Clip("two.mp4", 64, 48, Rate{30, 1}, 2), request);
    EXPECT_EQ(plan.rate.Text(), "25");
    EXPECT_EQ(plan.one_frames, 75);
    EXPECT_EQ(plan.two_frames, 50);
}

TEST(PlanJoinTest, RefusesWhatCannotBe) {
    const ClipInfo good = Clip("good.mp4", 64, 48, Rate{25, 1}, 2);
    struct Case {
        const char* name;
        ClipInfo one, two;
        // Set per case so that the intended rule is the one that fires. 0.04 s at 25 fps is a
        // single frame, while 0.05 s at 1000 fps is 50 frames, so that case fails on the rate and
        // not on a short transition.
        double duration;
        const char* message;
    } cases[] = {
        {"ONE short", Clip("short.mp4", 64, 48, Rate{25, 1}, 0.6), good, 1.0,
         "short.mp4: 0.6 s is shorter than the 1 s transition"},
        {"under two frames", good, good, 0.04, "--duration 0.04 s: less than two frames at 25 fps"},
        {"rate unknown", Clip("vfr.mp4", 64, 48, Rate{}, 2), good, 1.0, "vfr.mp4: its frame rate is unknown"},
        {"rate too high", Clip("fast.mp4", 64, 48, Rate{1000, 1}, 2), good, 0.05,
         "fast.mp4: its frame rate 1000 fps cannot be matched"},
        {"length unknown", good, Clip("endless.ts", 64, 48, Rate{25, 1}, -1), 1.0,
         "endless.ts: its length is unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinRequest request;
        request.duration = c.duration;
        try {
            PlanJoin(c.one, c.two, request);
            // Reached only when PlanJoin returns normally. It records a failure without throwing,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A clip's length is held against what it holds: its packets by count, and
// where its last frame ends when those differ or its rate varies, so a gap
// in a capture is not taken for a cut, and a cut varying-rate clip is.
TEST(PlanJoinTest, CutShortIsJudgedByTheLastFrame) {
    // The header promises 4 s at 30 fps, or 120 frames. With 45 packets and a steady rate, 45 / 30
    // = 1.5 s shows a cut even when frame times are unread. With 60 packets ending at 4.0 s the
    // frames are merely sparse, 60 / 4 = 15 fps on average. When the rate is known to vary and
    // times are unread, a low count proves nothing and the clip is accepted.
    struct Case {
        const char* name;
        int64_t packets;
        double held;        // < 0: unread
        Rate average;       // known: a varying rate ffprobe stated
        const char* error;  // nullptr: planned at the header's 4 s
        const char* note;
    } cases[] = {
        {"all there", 120, -1, {}, nullptr, nullptr},
        {"a gap in a Matroska capture", 60, 4.0, {}, nullptr,
         "gap.mkv: its frames come at a varying rate (15 fps on average); conformed to its nominal 30 fps"},
        {"a varying rate to the end", 40, 3.97, {10, 1}, nullptr, "(10 fps on average)"},
        {"a varying rate, cut", 20, 1.5, {10, 1}, "gap.mkv: its last frame ends at 1.5 s but its header says 4 s",
         nullptr},
        {"a varying rate, times unread", 20, -1, {10, 1}, nullptr, "(10 fps on average)"},
        {"cut", 45, 1.5, {}, "gap.mkv: holds 45 frames (1.5 s) but its header says 4 s (120 frames)", nullptr},
        {"cut, times unread", 45, -1, {}, "holds 45 frames", nullptr},
    };
    const ClipInfo two = Clip("two.mkv", 64, 48, Rate{30, 1}, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipInfo one = Clip("gap.mkv", 64, 48, Rate{30, 1}, 4);
        one.packets = c.packets, one.held_seconds = c.held, one.average_rate = c.average;
        JoinRequest request;
        request.duration = 1.0;
        try {
            const JoinPlan plan = PlanJoin(one, two, request);
            EXPECT_EQ(c.error, nullptr) << "accepted";
            // An accepted clip is planned at its header length, 4 * 30 = 120 frames, however few
            // packets it holds.
            EXPECT_EQ(plan.one_frames, 120);
            // Calling front() on an empty vector is undefined, so no warnings becomes an empty
            // string, which the cases without a note expect.
            const std::string notes = plan.warnings.empty() ? "" : plan.warnings.front();
            if (c.note != nullptr) {
                EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
            } else {
                EXPECT_EQ(notes, "");
            }
        } catch (const std::runtime_error& e) {
            // Fatal on purpose: the next check passes c.error to find(), which must not be given a
            // null pointer.
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("; it may be cut short"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace quadroll_cli
