// splice_check.h - whether a clip spliced from copied and encoded parts
// plays as planned, judged by what a player reads: its tracks and every
// packet's timestamps, not only a count of frames.
//
// ReadSplicedClip runs ffprobe on the clip: how many video and sound
// streams it holds, the first video stream's packets (packet_index.h) and
// the first sound stream's (pts and duration, in its own time base).
// SpliceFault gives, in one line, the first way the clip differs from
// `expected` (empty: none): exactly one video track, and one sound track
// when sound is due (none otherwise); exactly `frames` pictures evenly
// spaced at `rate` (every step one frame, the decoding times one frame
// apart too, to the tick, where the file stores them), so
// the video lasts what the plan says; a key frame at every cut; the sound
// starting with the picture (within one AAC frame), every packet one AAC
// frame (1024 samples; the last may be shorter) after the last (within a
// tick of its place, in a time base that holds no whole frame: Matroska's
// milliseconds), and lasting the plan's samples from the picture's start
// (within one AAC frame: its encoder pads the last).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/media/clip_probe.h"
#include "cli/media/copy/packet_index.h"

namespace quadroll_cli {

struct SoundPacket {
    int64_t pts = 0, duration = 0;
};

struct SplicedClip {
    int video_streams = 0, sound_streams = 0;
    PacketIndex video;
    Rate sound_time_base;
    std::vector<SoundPacket> sound;  // in stream order
};

struct SpliceExpectation {
    Rate rate;
    int64_t frames = 0;
    std::vector<int64_t> key_frames;  // places in display order
    bool sound = false;
    int64_t sound_samples = 0;  // at sample_rate
    int64_t sample_rate = 48000;
};

std::string SpliceFault(const SplicedClip& clip, const SpliceExpectation& expected);

// Throws Failure naming `what` when ffprobe fails or its report cannot be read.
SplicedClip ReadSplicedClip(const std::string& ffprobe, const std::string& file, const std::string& what,
                            std::chrono::milliseconds timeout);

}  // namespace quadroll_cli
