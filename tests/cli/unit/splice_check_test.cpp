// The check a spliced clip must pass before it is put in place: each way
// a splice can come out wrong while holding the right number of frames.
#include <gtest/gtest.h>

#include <string>

#include "cli/media/copy/splice_check.h"

namespace quadroll_cli {
namespace {

// 50 frames at 25 fps in a 1/12800 time base, key frames at 0, 20 and 30,
// with 2 s of 48 kHz sound (AAC: a priming frame before 0, then 94 frames).
SplicedClip GoodClip() {
    SplicedClip clip;
    clip.video_streams = 1, clip.sound_streams = 1;
    clip.video.time_base = Rate{1, 12800};
    for (int64_t i = 0; i < 50; ++i) clip.video.packets.push_back({i * 512, i * 512, i == 0 || i == 20 || i == 30});
    clip.sound_time_base = Rate{1, 48000};
    for (int64_t t = -1024; t < 96000; t += 1024) clip.sound.push_back({t, 1024});
    return clip;
}

SpliceExpectation Expected() {
    SpliceExpectation e;
    e.rate = Rate{25, 1};
    e.frames = 50;
    e.key_frames = {0, 20, 30};
    e.sound = true;
    e.sound_samples = 96000;
    return e;
}

TEST(SpliceCheckTest, WhatAPlayerWouldShowWronglyIsFound) {
    EXPECT_EQ(SpliceFault(GoodClip(), Expected()), "");
    const struct {
        const char* fault;
        void (*change)(SplicedClip&, SpliceExpectation&);
    } cases[] = {
        {"2 video tracks", [](SplicedClip& c, SpliceExpectation&) { c.video_streams = 2; }},
        {"0 sound tracks, not 1", [](SplicedClip& c, SpliceExpectation&) { c.sound_streams = 0; }},
        {"1 sound tracks, not 0", [](SplicedClip&, SpliceExpectation& e) { e.sound = false; }},
        {"holds 49 frames, not 50", [](SplicedClip& c, SpliceExpectation&) { c.video.packets.pop_back(); }},
        // A middle read in another time base: squeezed into a few ticks.
        {"not evenly spaced at 25 fps",
         [](SplicedClip& c, SpliceExpectation&) {
             for (int64_t i = 20; i < 30; ++i) c.video.packets[i].pts = c.video.packets[i].dts = 20 * 512 + i - 20;
         }},
        // One frame shown twice as long: the right count, a stretched time.
        {"not evenly spaced",
         [](SplicedClip& c, SpliceExpectation&) {
             for (int64_t i = 30; i < 50; ++i) c.video.packets[i].pts += 512, c.video.packets[i].dts += 512;
         }},
        // A part of a longer reorder delay after one without: its decoding
        // times would fall back, and are squeezed into one-tick steps.
        {"decoding times are not evenly spaced at 25 fps",
         [](SplicedClip& c, SpliceExpectation&) { c.video.packets[20].dts = 19 * 512 + 1, c.video.packets[21].dts = 19 * 512 + 2; }},
        {"frame 30, where a part starts, is not a key frame",
         [](SplicedClip& c, SpliceExpectation&) { c.video.packets[30].key = false; }},
        {"sound lasts 1.96267 s, not 2 s",
         [](SplicedClip& c, SpliceExpectation&) { c.sound.resize(c.sound.size() - 2); }},
        // Sound pieces spliced a tick apart: 1023 then 1025 samples.
        {"sound packet 40 starts 1023 ticks after",
         [](SplicedClip& c, SpliceExpectation&) { c.sound[40].pts -= 1; }},
        {"sound starts at 0.0426667 s",
         [](SplicedClip& c, SpliceExpectation&) {
             for (SoundPacket& p : c.sound) p.pts += 3072;
         }},
    };
    for (const auto& k : cases) {
        SplicedClip clip = GoodClip();
        SpliceExpectation e = Expected();
        k.change(clip, e);
        const std::string fault = SpliceFault(clip, e);
        EXPECT_NE(fault.find(k.fault), std::string::npos) << "wanted: " << k.fault << "\n got: " << fault;
    }
}

// Matroska keeps milliseconds, which hold no whole AAC frame (21.33 ms):
// each packet within a tick of its place passes, two ticks off does not;
// and it shows the priming frame from 0, the picture a frame later.
TEST(SpliceCheckTest, MillisecondsAreHeldToTheTick) {
    auto clip = [](int64_t late) {
        SplicedClip c;
        c.video_streams = 1, c.sound_streams = 1;
        c.video.time_base = Rate{1, 1000};
        for (int64_t i = 0; i < 50; ++i) c.video.packets.push_back({21 + i * 40, 21 + i * 40, i == 0 || i == 20 || i == 30});
        c.sound_time_base = Rate{1, 1000};
        for (int64_t k = 0; k < 95; ++k) c.sound.push_back({(k * 1024 * 1000 + 24000) / 48000, 21});
        c.sound[40].pts += late;
        return c;
    };
    EXPECT_EQ(SpliceFault(clip(0), Expected()), "");
    EXPECT_NE(SpliceFault(clip(2), Expected()).find("sound packet 40 starts"), std::string::npos);
}

}  // namespace
}  // namespace quadroll_cli
