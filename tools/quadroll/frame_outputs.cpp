/*
 * Decides from the output's name what is to be written, then draws the frames and writes them as
 * numbered PNGs, as a clip or as cells for a contact sheet. ClassifyOutput comes first, since
 * SequencePath relies on the pattern it has accepted. The writers pull frames from a Transition
 * one at a time, so a sequence or clip is never held in memory as full pictures.
 */
#include "tools/quadroll/frame_outputs.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <stb_image_write.h>

#include "tools/quadroll/cli_error.h"
#include "tools/quadroll/image_file.h"
#include "tools/quadroll/output_file.h"
#include "tools/quadroll/progress_bar.h"

namespace quadroll_cli {

namespace {

// Exactly one %d conversion, optionally zero-padded to a width of 1 to 9
// (%d, %04d), and no other %.
bool IsSequencePattern(const std::string& path) {
    size_t at = path.find('%');
    if (at == std::string::npos) return false;
    size_t k = at + 1;
    // Steps over a zero and one width digit together: "%04d" moves on to the 'd', while "%4d" and
    // "%0d" stop at a character that is not 'd' and are refused.
    if (k + 1 < path.size() && path[k] == '0' && path[k + 1] >= '1' && path[k + 1] <= '9') k += 2;
    if (k >= path.size() || path[k] != 'd') return false;
    return path.find('%', k) == std::string::npos;
}

}  // namespace

OutputForm ClassifyOutput(const std::string& path, bool single_frame, VideoFormat* video_format) {
    const bool percent = path.find('%') != std::string::npos;
    // SequencePath later uses the name as a format with a single integer, so no other conversion
    // may get through.
    if (percent && !IsSequencePattern(path))
        throw UsageError("-o " + path + ": a numbered sequence needs exactly one %d or %0Nd, like frames/%04d.png");
    if (single_frame) {
        // ".sheet.png" is ruled out by itself because such a name also ends with ".png".
        if (percent || path.ends_with(".sheet.png") || !path.ends_with(".png"))
            throw UsageError("-o " + path + ": --at writes one picture; name a .png file");
        return OutputForm::kSinglePng;
    }
    if (percent) {
        if (!path.ends_with(".png")) throw UsageError("-o " + path + ": a numbered sequence is written as .png files");
        return OutputForm::kSequence;
    }
    // Has to come before the plain ".png" test below, which would match a sheet's name too.
    if (path.ends_with(".sheet.png")) return OutputForm::kSheet;
    if (VideoFormatOf(path, video_format)) return OutputForm::kVideo;
    if (path.ends_with(".png"))
        throw UsageError("-o " + path + ": one .png needs --at P; for many frames use NAME.sheet.png or frames/%04d.png");
    throw UsageError("-o " + path +
                     ": unknown output form; use NAME.sheet.png, frames/%04d.png, .gif, .mp4, .webm, or --at P with .png");
}

std::string SequencePath(const std::string& pattern, int32_t index) {
    // The one number replaces at least two characters of the pattern and takes at most 11, so 32
    // spare bytes leave room for it and the closing null.
    std::vector<char> name(pattern.size() + 32);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(name.data(), name.size(), pattern.c_str(), index);
#pragma GCC diagnostic pop
    return name.data();
}

std::vector<float> EvenProgress(int32_t count) {
    std::vector<float> progress;
    for (int32_t i = 0; i < count; ++i) progress.push_back(FrameProgress(i, count));
    return progress;
}

void WriteSequence(Transition& transition, const std::string& pattern, int32_t frames, bool quiet) {
    // Every frame is written under a temporary name first and all are renamed
    // at the end, so a failure leaves no part of the sequence behind.
    std::vector<std::unique_ptr<OutputFile>> files;
    ProgressBar bar("rendering", frames, quiet);
    for (int32_t i = 0; i < frames; ++i) {
        std::string path = SequencePath(pattern, i);
        Image frame = transition.FrameImage(FrameProgress(i, frames));
        std::vector<uint8_t> bytes;
        // The encoder may deliver the file in several pieces, so each is appended. The lambda
        // captures nothing, which lets it convert to the plain function pointer stb takes; the
        // vector travels through `context`.
        auto append = [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        };
        // The stride of width * 3 says that rows follow one another without padding.
        if (stbi_write_png_to_func(append, &bytes, frame.width, frame.height, 3, frame.rgb.data(), frame.width * 3) == 0)
            throw Failure(path + ": cannot encode PNG");
        files.push_back(std::make_unique<OutputFile>(path));
        files.back()->Write(bytes);
        bar.Step(i + 1);
    }
    bar.Finish();
    // Reached only when every frame has been encoded and written.
    for (auto& file : files) file->Commit();
}

void WriteVideo(const std::vector<FrameRun>& runs, const std::string& path, VideoFormat format,
                const EncodeSettings& settings) {
    // at() throws on an empty list. The encoder gets this first run's size for the whole clip, so
    // all runs must have the same size.
    const Transition& first = *runs.at(0).transition;
    int32_t total = 0;
    for (const FrameRun& run : runs) total += static_cast<int32_t>(run.progress.size());
    VideoEncoder encoder(settings.ffmpeg, path, format, first.width(), first.height(), settings.fps);
    ProgressBar bar("encoding", total, settings.quiet);
    // Counts across the runs, so the bar climbs once to the total instead of starting again with
    // each run.
    int32_t done = 0;
    for (const FrameRun& run : runs) {
        for (float p : run.progress) {
            encoder.AddFrame(run.transition->Frame(p));
            bar.Step(++done);
        }
    }
    bar.Finish();
    encoder.Finish();
}

SheetBlock RenderSheetBlock(const FrameRun& run, const std::string& title) {
    SheetBlock block;
    block.title = title;
    for (float p : run.progress) {
        // Cells are kept at their size on the sheet, so a sheet of large
        // pictures never holds all of them at full size.
        Image frame = run.transition->FrameImage(p);
        // Uses the same width limit and height formula as ComposeSheet, so a shrunk cell already
        // has the sheet's cell size and is copied without a second scaling.
        if (frame.width > kMaxCellWidth)
            frame = FitImage(frame, kMaxCellWidth,
                             std::max<int32_t>(1, static_cast<int32_t>(int64_t{frame.height} * kMaxCellWidth / frame.width)));
        block.cells.push_back(SheetCell{p, std::move(frame)});
    }
    return block;
}

}  // namespace quadroll_cli
