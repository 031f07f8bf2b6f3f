// join_plan.h - how two clips become one: the output's size and rate, and
// how many frames each part takes.
//
// The output takes ONE's size and rate unless the request names them; a
// still picture lasts `still_seconds` and, as ONE, leaves the rate to the
// request (default 25). Every length is counted in output frames:
// a clip of D seconds gives round(D * rate) frames, the transition
// round(duration * rate). The output holds
//   one_frames - transition_frames   frames of ONE alone,
//   transition_frames                frames of the roll, frame i at progress i / (n - 1),
//   two_frames - transition_frames   frames of TWO alone.
// Sound runs over the same frames, sample counts rounded from them.
// Shape: the output's pixels are square and it shows ONE's display shape
// (a 1440x1080 ONE with 4:3 pixels gives 1920x1080), unless `keep_sar`
// keeps ONE's stored size and pixel shape; --size names the stored size.
// Every clip is fitted by the shape it shows, not by its stored size.
// Scan: the output is interlaced in ONE's field order when ONE is and the
// request keeps fields; otherwise it is progressive.
// Sound: the layout both sides share when it is mono, stereo or 5.1 (the
// side-channel 5.1 counts as 5.1), else stereo.
// A clip's length is its header's, held against the video packets ffprobe
// counted through the file: one that holds fewer frames than its header
// says, by more than ShortfallAllowed, is a Failure naming the file and both
// lengths, or with allow_short a warning and the counted length.
// PlanJoin throws UsageError for what the request cannot have (a clip shorter
// than the transition, fewer than two transition frames, a rate or size
// outside the program's range) and Failure for a clip whose length is unknown
// or not what its header says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/media/clip_probe.h"
#include "cli/pictures/picture.h"

namespace quadroll_cli {

constexpr double kMaxJoinFps = 240.0;
constexpr double kDefaultJoinFps = 25.0;
constexpr int32_t kAudioRate = 48000;

struct JoinRequest {
    double duration = 1.0;  // of the transition, seconds
    std::optional<Size> size;
    std::optional<Rate> fps;
    double still_seconds = 2.0;
    bool audio = true;  // false: --no-audio
    bool keep_sar = false;
    bool keep_fields = true;  // false: --deinterlace, or a form that holds only whole frames
    bool allow_short = false;  // --allow-short: a clip shorter than its header says is a warning
};

// The frames by which a clip of `planned` frames at `fps` may fall short
// and still count as whole: max(1 s, 2 %), as decoders and headers differ
// by a few frames at the end.
int64_t ShortfallAllowed(int64_t planned, double fps);

struct JoinPlan {
    int32_t width = 0, height = 0;
    PixelAspect sar;  // of the output's stored pixels
    Scan scan = Scan::kProgressive;
    Rate rate;
    int64_t one_frames = 0, two_frames = 0, transition_frames = 0;
    bool one_audio = false, two_audio = false;  // a side that has none is silent
    std::string one_layout, two_layout;  // each side's own, as the probe names it
    std::string channel_layout;  // ffmpeg's name of the output's layout, when it has sound
    // Where each side's sound starts relative to its picture, in samples at
    // kAudioRate: > 0 the sound starts later (silence first), < 0 earlier
    // (the part before the first frame is left out).
    int64_t one_audio_offset = 0, two_audio_offset = 0;
    std::vector<std::string> warnings;  // for stderr, one line each
    bool audio() const { return one_audio || two_audio; }
    int64_t total_frames() const { return one_frames + two_frames - transition_frames; }
    // Audio samples at kAudioRate lasting `frames` output frames.
    int64_t Samples(int64_t frames) const;
};

JoinPlan PlanJoin(const ClipInfo& one, const ClipInfo& two, const JoinRequest& request);

}  // namespace quadroll_cli
