// join_parts.h - the two halves of `quadroll join` that both ways of making
// the clip share: the stream of frames from two decoders to an encoder,
// and the way that copies what it does not roll.
//
// StreamJoinFrames: `before` frames of the first decoder as they come,
// then `transition` frames drawn by the module between the next frame of
// each (frame i at progress i / (transition - 1); what the roll left alone
// keeps the decoded samples, unrolled_pixels.h), then `after` frames of
// the second; each decoder is finished when it has given its last.
// CopyJoin: the join of copy_plan.h. It probes both clips' packets, plans
// the cuts, encodes the middle with ONE's own settings into a temporary
// folder beside the output, checks that the middle's parameter sets are
// ONE's, encodes the sound (the full encode's, sample for sample) in
// pieces side by side (sound_chunks.h), then splices ONE's copied packets,
// the middle and TWO's copied packets into the output with that sound, and
// puts the output in place once ffprobe counts exactly the planned frames.
// It gives false with the one-line reason when the clips cannot be copied
// (then nothing has been written); a failure of ffmpeg throws as the full
// encode's would.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tools/quadroll/commands/commands.h"
#include "tools/quadroll/media/clip_decoder.h"
#include "tools/quadroll/media/clip_probe.h"
#include "tools/quadroll/media/ffmpeg_arguments.h"
#include "tools/quadroll/media/join_plan.h"
#include "tools/quadroll/media/raw_frame.h"
#include "tools/quadroll/media/video_encoder.h"
#include "tools/quadroll/module/transition.h"
#include "tools/quadroll/plumbing/progress_bar.h"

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

}  // namespace quadroll_cli
