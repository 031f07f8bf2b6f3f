// frame_outputs.h - where rendered frames go, chosen by the output name.
//
//   NAME.png with --at P       one frame
//   NAME.sheet.png             a contact sheet (contact_sheet.h)
//   a name with %d / %04d      a numbered PNG sequence, numbered from 0
//   NAME.gif .mp4 .mov .mkv .webm  a clip encoded by ffmpeg (output_forms.h)
//
// ClassifyOutput throws UsageError naming -o for a name of no known form.
// Every writer puts its files in place only when all of them are complete:
// a sequence is written into a hidden temporary folder beside its frames
// and each frame renamed into place at the end (the frames' folder may hold
// other files, so it cannot be swapped whole); on a failure or an
// interrupt the temporary folder goes, with every frame in it. A
// sequence's own folder (frames/ in frames/%04d.png) is made when it is
// missing but the folder it goes in exists, and goes again unless the
// frames reach it; WriteSequence's callers check it with
// RequireOutputFolderOrItsParent before any work.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/pictures/contact_sheet.h"
#include "cli/module/transition.h"
#include "cli/media/output_forms.h"
#include "cli/media/video_encoder.h"

namespace quadroll_cli {

enum class OutputForm { kSinglePng, kSequence, kSheet, kVideo };

// For kVideo, *video is set to the form's row.
OutputForm ClassifyOutput(const std::string& path, bool single_frame, const OutputFormat** video);

// The file name for frame `index` of a sequence pattern.
std::string SequencePath(const std::string& pattern, int32_t index);

// One run of frames of one transition, for clips and sheets.
struct FrameRun {
    Transition* transition = nullptr;
    std::vector<float> progress;
};

struct EncodeSettings {
    std::string ffmpeg = "ffmpeg";
    std::string rate = "25";  // "25", "30000/1001"
    bool quiet = false;
    std::chrono::milliseconds ffmpeg_timeout = kDefaultFfmpegTimeout;
    bool progress = false;  // --progress: progress lines on stderr
};

// Frame i is drawn at FrameProgress(i, frames, the transition's easing).
void WriteSequence(Transition& transition, const std::string& pattern, int32_t frames, bool quiet,
                   bool progress = false);
// Frames of the program's own pictures, tagged as colour.h says.
void WriteVideo(const std::vector<FrameRun>& runs, const std::string& path, const EncodeChoice& choice,
                const EncodeSettings& settings);
SheetBlock RenderSheetBlock(const FrameRun& run, const std::string& title);

// `count` evenly spaced progress values, first 0, last 1, eased.
std::vector<float> EvenProgress(int32_t count, quadroll::Easing easing = quadroll::Easing::kLinear);

}  // namespace quadroll_cli
