// join_encoding.h - the joined clip's file form, and the ffmpeg command
// line that encodes it.
//
// The form follows the output's name: .mp4 and .mov hold H.264 and AAC,
// .mkv H.264 and AAC or, with --lossless, FFV1 (bgr0) and FLAC, so that
// frames and samples survive exactly; .webm holds VP9 and Opus. yuv420p
// forms get an odd side padded by one line, as render does.
// The encoder reads raw frames (raw_frame.h) of the plan's size and rate on
// its standard input, bgr24 for --lossless and yuv420p otherwise, and takes the sound straight from the clips' files:
// each side is resampled to 48 kHz stereo, padded with silence or cut to
// its part's exact sample count (a side without sound is silence; sound
// that starts before or after its picture keeps that offset), and the
// two are crossfaded over the transition's samples, so sound and picture
// end together.
#pragma once

#include <string>
#include <vector>

#include "tools/quadroll/media/join_plan.h"
#include "tools/quadroll/media/raw_frame.h"

namespace quadroll_cli {

enum class ClipFormat { kMp4, kMov, kMkv, kWebm };

struct EncodeChoice {
    ClipFormat format = ClipFormat::kMp4;
    bool lossless = false;
    int crf = -1;  // -1: the codec's usual (H.264 18, VP9 30)
    std::string preset = "medium";  // H.264 only
};

// Throws UsageError naming -o (unknown form) or the option that does not
// fit the form (--lossless outside .mkv, --crf beyond the codec's range).
EncodeChoice ChooseEncoding(const std::string& output, bool lossless, int crf, const std::string& preset);

// The raw frames the encoder takes for `choice`.
RawPixels FramePixels(const EncodeChoice& choice);

// `one_input` / `two_input`: the clips as ffmpeg inputs, used for their sound.
std::vector<std::string> JoinEncoderArguments(const std::string& ffmpeg, const JoinPlan& plan,
                                              const EncodeChoice& choice, const std::string& one_input,
                                              const std::string& two_input, const std::string& output);

}  // namespace quadroll_cli
