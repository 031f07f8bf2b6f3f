// join_parts.h - the two halves of `quadroll join` that both ways of making
// the clip share: the stream of frames from two decoders to an encoder,
// and the way that copies what it does not roll.
//
// StreamJoinFrames: `before` frames of the first decoder as they come,
// then `transition` frames drawn by the module between the next frame of
// each (frame i at progress i / (transition - 1); what the roll left alone
// keeps the decoded samples, unrolled_pixels.h), then `after` frames of
// the second; each decoder is finished when it has given its last.
// CopyJoin: the join of copy_plan.h. It probes both clips' headers and
// packets and plans the cuts before any encoding, so a refusal costs next
// to nothing. Then it encodes the middle (middle_settings.h), in ONE's
// timescale, into a temporary folder beside the output, encodes the sound (the
// full encode's, sample for sample) in pieces side by side
// (sound_chunks.h), splices ONE's copied packets, the middle and TWO's
// copied packets into the output with that sound, and puts the output in
// place once what a player reads is what was planned (splice_check.h:
// tracks, every frame's time, key frames at the cuts, the sound's span).
// It gives false with the one-line reason when the clips cannot be copied
// or the splice came out otherwise (then nothing has been written).
// CopyPlanText: what CopyJoin would do, for --plan: which of the output's
// frames are copied and which encoded, and why (copy_plan.h's
// DescribeCopy), or the one line that stands in the way; nothing is
// written.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/commands/commands.h"
#include "cli/media/clip_decoder.h"
#include "cli/media/clip_probe.h"
#include "cli/media/ffmpeg_arguments.h"
#include "cli/media/join_plan.h"
#include "cli/media/raw_frame.h"
#include "cli/media/video_encoder.h"
#include "cli/module/transition.h"
#include "cli/plumbing/progress_bar.h"

namespace quadroll_cli {

// Seconds this process spends on each stage (or waiting for it), for --timings.
struct StageClock {
    using Clock = std::chrono::steady_clock;
    double decode = 0, roll = 0, layout = 0, encode = 0, probe = 0, sound = 0;
    Clock::time_point mark = Clock::now();
    void Charge(double* stage) {
        Clock::time_point now = Clock::now();
        *stage += std::chrono::duration<double>(now - mark).count();
        mark = now;
    }
};

// What turns decoded frames into encoded ones.
struct FrameWork {
    Transition* roll;
    FrameConverter* converter;
    RawPixels pixels;
    size_t frame_bytes;
    int32_t width, height;
    ProgressBar* bar;
    StageClock* clock;
    int32_t done = 0;  // frames handed to the encoder so far
};

void StreamJoinFrames(FrameWork& work, ClipDecoder& first, ClipDecoder& second, VideoEncoder& encoder,
                      int64_t before, int32_t transition, int64_t after);

// Everything CopyJoin needs that the full encode has already worked out.
struct JoinSetting {
    const JoinOptions* options;
    const ClipInfo* one;
    const ClipInfo* two;
    const JoinPlan* plan;
    EncodeChoice choice;
    FrameTarget target;
    EncodeJob job;  // the full encode's: form, colour, sound
    std::string ffmpeg, ffprobe;
    std::chrono::milliseconds timeout;
};

bool CopyJoin(const JoinSetting& setting, FrameWork& work, std::string* refusal);
std::string CopyPlanText(const JoinSetting& setting, StageClock& clock);

}  // namespace quadroll_cli
