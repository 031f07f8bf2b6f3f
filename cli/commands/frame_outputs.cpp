/*
 * Sorts an output name into one of four forms and renders transitions into three of them: numbered
 * PNG files, an encoded clip and the cells of a contact sheet. ClassifyOutput comes first, because
 * WriteSequence and SequencePath use the pattern as a printf format and rely on its checks. The
 * writers ask a Transition for one frame at a time by progress value and pass it on before drawing
 * the next, so full-size frames do not pile up in memory. Sequences are staged and committed at
 * the end, while clips are streamed to a VideoEncoder.
 */
#include "cli/commands/frame_outputs.h"

#include <cstring>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/plumbing/cli_error.h"
#include "cli/pictures/image_file.h"
#include "cli/plumbing/output_file.h"
#include "cli/plumbing/progress_bar.h"
#include "cli/media/ffmpeg_arguments.h"

namespace quadroll_cli {

namespace {

// Exactly one %d conversion, optionally zero-padded to a width of 1 to 9
// (%d, %04d), and no other %.
bool IsSequencePattern(const std::string& path) {
    size_t at = path.find('%');
    if (at == std::string::npos) return false;
    size_t k = at + 1;
    // Skips a zero and one width digit. In frames/%04d.png the % is at 7, so k goes from 8 to 10
    // and lands on the d. A width without the zero, as in %4d, is not skipped and fails the next
    // test, as does %%.
    if (k + 1 < path.size() && path[k] == '0' && path[k + 1] >= '1' && path[k + 1] <= '9') k += 2;
    if (k >= path.size() || path[k] != 'd') return false;
    // A second % would make snprintf read an argument that SequencePath does not pass.
    return path.find('%', k) == std::string::npos;
}

}  // namespace

// The order of the tests matters: NAME.sheet.png also ends in .png, so the sheet is tried before
// the plain picture is refused. *video is written only when the name gets as far as the format
// lookup; the other forms return with it untouched.
OutputForm ClassifyOutput(const std::string& path, bool single_frame, const OutputFormat** video) {
    const bool percent = path.find('%') != std::string::npos;
    if (percent && !IsSequencePattern(path))
        throw UsageError("-o " + path + ": a numbered sequence needs exactly one %d or %0Nd, like frames/%04d.png");
    if (single_frame) {
        if (percent || path.ends_with(".sheet.png") || !path.ends_with(".png"))
            throw UsageError("-o " + path + ": --at writes one picture; name a .png file");
        return OutputForm::kSinglePng;
    }
    if (percent) {
        if (!path.ends_with(".png")) throw UsageError("-o " + path + ": a numbered sequence is written as .png files");
        // WriteSequence splits the pattern into a fixed folder and a numbered file name, so a %
        // before the last slash would leave the folder name unexpanded.
        if (path.find('/', path.find('%')) != std::string::npos)
            throw UsageError("-o " + path + ": the frame number goes in the file name, not in a folder name");
        return OutputForm::kSequence;
    }
    if (path.ends_with(".sheet.png")) return OutputForm::kSheet;
    if ((*video = OutputFormatOf(path)) != nullptr) return OutputForm::kVideo;
    if (path.ends_with(".png"))
        throw UsageError("-o " + path + ": one .png needs --at P; for many frames use NAME.sheet.png or frames/%04d.png");
    throw UsageError("-o " + path +
                     ": unknown output form; use NAME.sheet.png, frames/%04d.png, " + OutputExtensions() +
                     ", or --at P with .png");
}

// Needs a pattern that ClassifyOutput accepted. The conversion takes at least two characters of
// the pattern and prints at most 11 for an int32_t, so the 32 spare bytes rule out a cut name.
// Index 7 in frames/%04d.png gives frames/0007.png.
std::string SequencePath(const std::string& pattern, int32_t index) {
    std::vector<char> name(pattern.size() + 32);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(name.data(), name.size(), pattern.c_str(), index);
#pragma GCC diagnostic pop
    return name.data();
}

// A count of zero or less gives an empty list.
std::vector<float> EvenProgress(int32_t count, quadroll::Easing easing) {
    std::vector<float> progress;
    for (int32_t i = 0; i < count; ++i) progress.push_back(FrameProgress(i, count, easing));
    return progress;
}

void WriteSequence(Transition& transition, const std::string& pattern, int32_t frames, bool quiet, bool progress) {
    const std::filesystem::path where(pattern);
    const std::string folder = where.parent_path().string(), name = where.filename().string();
    // The sequence's own folder is made when missing (kept only with the frames in it).
    CreatedFolders made;
    // A bare pattern such as %04d.png has no folder part; its frames go in the current folder and
    // there is nothing to make.
    if (!folder.empty()) made.Make(folder, pattern);
    // Placed by the path of frame 0, for example frames/0000.png, so that the later renames stay
    // within one folder tree.
    TemporaryFolder staging(SequencePath(pattern, 0));
    std::vector<std::pair<std::string, std::string>> moves;
    ProgressBar bar("rendering", frames, quiet, progress);
    for (int32_t i = 0; i < frames; ++i) {
        const std::string frameName = SequencePath(name, i);
        staging.WriteFile(frameName, EncodePng(transition.FrameImage(FrameProgress(i, frames, transition.settings().easing)), SequencePath(pattern, i)));
        moves.emplace_back(frameName, folder.empty() ? frameName : folder + "/" + frameName);
        bar.Step(i + 1);
    }
    bar.Finish();
    // If drawing or writing a frame throws, neither this nor Keep is reached, and the destructors
    // of staging and made do the clearing up.
    staging.CommitFiles(moves);
    made.Keep();
}

// Needs at least one run, since at(0) throws on an empty list. The first run's transition sets the
// size of the encoder, the converter and the one raw buffer, so all runs must share it.
void WriteVideo(const std::vector<FrameRun>& runs, const std::string& path, const EncodeChoice& choice,
                const EncodeSettings& settings) {
    const Transition& first = *runs.at(0).transition;
    int32_t total = 0;
    for (const FrameRun& run : runs) total += static_cast<int32_t>(run.progress.size());
    const ColourPlan colour = PictureColour();
    // The null pointer is where RunJoin passes its SoundSides: these clips have no sound.
    EncodeJob job{choice, first.width(), first.height(), settings.rate, colour.tags, nullptr, PixelAspect{},
                  Scan::kProgressive, {}};
    VideoEncoder encoder(
        settings.ffmpeg, path, job.width, job.height,
        [&](const std::string& output) { return EncoderArguments(settings.ffmpeg, job, output); },
        settings.ffmpeg_timeout);
    FrameConverter converter(choice.pixels(), colour.matrix, job.width, job.height);
    std::vector<uint8_t> raw(RawFrameBytes(choice.pixels(), job.width, job.height));
    ProgressBar bar("encoding", total, settings.quiet, settings.progress);
    int32_t done = 0;
    for (const FrameRun& run : runs) {
        for (float p : run.progress) {
            // Alpha frames bypass the converter and are interleaved here, three colour bytes and
            // then alpha: pixel 5 takes rgb bytes 15 to 17 into raw 20 to 22, and its alpha into
            // raw 23.
            if (choice.alpha) {
                const Image frame = run.transition->FrameImage(p);
                for (size_t i = 0; i < frame.alpha.size(); ++i) {
                    std::memcpy(&raw[4 * i], &frame.rgb[3 * i], 3);
                    raw[4 * i + 3] = frame.alpha[i];
                }
                encoder.AddRawFrame(raw.data(), raw.size());
                bar.Step(++done);
                continue;
            }
            converter.ToRaw(run.transition->Frame(p), raw.data());
            encoder.AddRawFrame(raw.data(), raw.size());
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
        // The product is formed in 64 bits so that a tall picture cannot overflow it, and the
        // height is kept at 1 or more: with a limit of 320, a 4000x10 picture would come to 0.8
        // and be cut to 0.
        if (frame.width > kMaxCellWidth)
            frame = FitImage(frame, kMaxCellWidth,
                             std::max<int32_t>(1, static_cast<int32_t>(int64_t{frame.height} * kMaxCellWidth / frame.width)));
        block.cells.push_back(SheetCell{p, std::move(frame)});
    }
    return block;
}

}  // namespace quadroll_cli
