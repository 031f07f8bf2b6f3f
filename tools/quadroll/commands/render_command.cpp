// quadroll render: a transition between two picture files.
#include <cmath>
#include <cstdio>

#include "tools/quadroll/plumbing/cli_error.h"
#include "tools/quadroll/commands/commands.h"
#include "tools/quadroll/pictures/contact_sheet.h"
#include "tools/quadroll/media/frame_outputs.h"
#include "tools/quadroll/pictures/image_file.h"
#include "tools/quadroll/commands/option_values.h"
#include "tools/quadroll/module/plugin_module.h"
#include "tools/quadroll/module/transition.h"

namespace quadroll_cli {

namespace {

// Pictures on a sheet when --frames is not given; the default layout sets 9 of them 3 by 3.
constexpr int32_t kSheetCells = 9;
constexpr double kDefaultDuration = 2.0;
constexpr double kMaxFrames = 100000;
// Frames x width x height past which a job needs --force: about 1,200 frames
// at 3840x2160 or 4,800 at 1920x1080, minutes to an hour of work; a slip
// of the keyboard (100000 frames at 3840x2160, 11 hours) is caught.
constexpr double kMaxJobPixels = 10e9;

void CheckJobSize(int32_t frames, int32_t width, int32_t height, OutputForm form, bool force) {
    // Multiplied as doubles, since frames times area can pass what an int32 holds. At 3840x2160,
    // 1205 frames give 9.995 Gpixels and pass; 1206 come just over 10 and are refused.
    const double pixels = double{static_cast<double>(frames)} * width * height;
    if (force || pixels <= kMaxJobPixels) return;
    char text[256];
    // The size estimate counts 3 bytes a pixel. The temporary string behind c_str() lives until
    // the whole snprintf statement ends, so it has to stay inside this expression.
    std::snprintf(text, sizeof text,
                  "%d frames of %dx%d are %.1f Gpixels to render%s; past %.0f Gpixels add --force", frames, width,
                  height, pixels / 1e9,
                  form == OutputForm::kSequence ? (" (up to " + std::to_string(static_cast<int64_t>(pixels * 3 / 1e9)) +
                                                   " GB of raw pixels)").c_str()
                                                : "",
                  kMaxJobPixels / 1e9);
    throw UsageError(text);
}

// An explicit --frames wins over --duration for every form handled here. A sheet has no playing
// time, so --duration alone is refused there, while the other forms turn it into frames with
// --fps.
int32_t FrameCount(const RenderOptions& o, OutputForm form) {
    if (form == OutputForm::kSheet) {
        if (o.frames && *o.frames > kMaxSheetCells)
            throw UsageError("--frames " + std::to_string(*o.frames) + ": a contact sheet holds at most " +
                             std::to_string(kMaxSheetCells) + " pictures");
        if (o.frames) return *o.frames;
        if (o.duration) throw UsageError("--duration: a contact sheet takes --frames N (the number of pictures)");
        return kSheetCells;
    }
    if (o.frames) return *o.frames;  // range-checked by the parser
    // With neither option set, 2.0 seconds at the default 25 fps make 50 frames; 1.5 seconds at
    // 29.97 give 44.955, rounded to 45.
    double frames = std::round(o.duration.value_or(kDefaultDuration) * o.fps);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too; after
    // it the cast to int32 is in range.
    if (!(frames >= 2 && frames <= kMaxFrames))
        throw UsageError("--duration/--fps: gives " + std::to_string(frames) + " frames; need 2 to 100000");
    return static_cast<int32_t>(frames);
}

}  // namespace

int RunRender(const RenderOptions& o) {
    VideoFormat video = VideoFormat::kGif;
    const OutputForm form = ClassifyOutput(o.output, o.at.has_value(), &video);
    if (o.columns > 0 && form != OutputForm::kSheet)
        throw UsageError("--columns: only a contact sheet (NAME.sheet.png) has columns");
    // A single picture skips FrameCount, so --frames and --duration have no effect on it; the 1
    // serves the job size check.
    const int32_t frames = form == OutputForm::kSinglePng ? 1 : FrameCount(o, form);

    std::optional<Size> size;
    if (!o.size.empty()) size = ParseSize("--size", o.size);
    const TransitionSettings settings = ParseRollOptions(o.style, o.reverse, o.rect);

    Image from = LoadImage(o.from);
    Image to = LoadImage(o.to);
    // The default size is known only once FROM is loaded, so the rectangle and job checks come
    // after the loading, yet before any scaling or drawing. TO is then fitted to the same size.
    if (!size) size = Size{from.width, from.height};
    if (!settings.whole_picture) CheckRect(settings.rect, size->width, size->height);
    CheckJobSize(frames, size->width, size->height, form, o.force);
    from = FitImage(from, size->width, size->height);
    to = FitImage(to, size->width, size->height);

    // Locals are destroyed in reverse order, so the module outlasts the transition built on it;
    // keep this order.
    PluginModule module(o.common.plugin.empty() ? DefaultModulePath() : o.common.plugin);
    Transition transition(module, from, to, settings);

    switch (form) {
        case OutputForm::kSinglePng:
            WritePng(transition.FrameImage(static_cast<float>(*o.at)), o.output);
            break;
        case OutputForm::kSequence:
            WriteSequence(transition, o.output, frames, o.common.quiet, o.common.progress);
            break;
        case OutputForm::kSheet: {
            // Rounding the root up keeps the sheet about square: 9 pictures take 3 columns, 10
            // take 4 and leave the third row part empty.
            int32_t columns = o.columns > 0 ? o.columns
                                            : static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(frames))));
            // Checked before the pictures are drawn, so a sheet that is too large costs no
            // rendering.
            CheckSheetSize("-o " + o.output, size->width, size->height, frames, columns, 1);
            SheetBlock block = RenderSheetBlock(FrameRun{&transition, EvenProgress(frames)}, "");
            WritePng(ComposeSheet({block}, columns), o.output);
            break;
        }
        case OutputForm::kVideo:
            WriteVideo({FrameRun{&transition, EvenProgress(frames)}}, o.output, video,
                       EncodeSettings{o.common.ffmpeg, o.fps, o.common.quiet,
                                      std::chrono::seconds(o.common.ffmpeg_timeout), o.common.progress});
            break;
    }
    // Reached only when the writer returned without throwing, so a script can take a path on
    // stdout as a finished output.
    std::printf("%s\n", o.output.c_str());
    return 0;
}

}  // namespace quadroll_cli
