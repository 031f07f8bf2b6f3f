// quadroll render: a transition between two picture files.
#include <cmath>
#include <cstdio>
#include <memory>

#include "cli/plumbing/cli_error.h"
#include "cli/commands/commands.h"
#include "cli/pictures/contact_sheet.h"
#include "cli/commands/frame_outputs.h"
#include "cli/pictures/image_file.h"
#include "cli/commands/option_values.h"
#include "cli/module/plugin_module.h"
#include "cli/module/transition.h"
#include "cli/plumbing/number_text.h"
#include "cli/plumbing/output_file.h"
#include "cli/plumbing/run_report.h"

namespace quadroll_cli {

namespace {

// Nine cells make a sheet of 3 by 3 when --columns is not given.
constexpr int32_t kSheetCells = 9;
constexpr double kDefaultDuration = 2.0;
// A double, because FrameCount compares it with a rounded product before casting. The --frames
// validator and the messages spell out the same 100000, so they must change together.
constexpr double kMaxFrames = 100000;
// Frames x width x height past which a job needs --force: about 1,200 frames
// at 3840x2160 or 4,800 at 1920x1080, minutes to an hour of work; a slip
// of the keyboard (100000 frames at 3840x2160, 11 hours) is caught.
constexpr double kMaxJobPixels = 10e9;

void CheckJobSize(int32_t frames, int32_t width, int32_t height, OutputForm form, bool force) {
    // Multiplied as doubles: 100000 frames of 3840x2160 are 829440000000 pixels, far past an
    // int32. A job exactly at the limit passes.
    const double pixels = double{static_cast<double>(frames)} * width * height;
    if (force || pixels <= kMaxJobPixels) return;
    char text[256];
    // Raw size is taken as 3 bytes a pixel: 1300 frames of 3840x2160 print as 10.8 Gpixels and up
    // to 32 GB. The temporary string behind c_str() lives until this whole statement ends, so the
    // pointer holds for the call.
    std::snprintf(text, sizeof text,
                  "%d frames of %dx%d are %.1f Gpixels to render%s; past %.0f Gpixels add --force", frames, width,
                  height, pixels / 1e9,
                  form == OutputForm::kSequence ? (" (up to " + std::to_string(static_cast<int64_t>(pixels * 3 / 1e9)) +
                                                   " GB of raw pixels)").c_str()
                                                : "",
                  kMaxJobPixels / 1e9);
    throw UsageError(text);
}

// Settles the number of frames for the forms other than a single PNG, which RunRender sets to 1. A
// sheet counts pictures, so it refuses a length in seconds; elsewhere --frames decides if given,
// otherwise length times rate.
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
    // 1.5 s at 30000/1001 is about 44.955, so 45 frames; with neither option given, 2 s at 25 make
    // 50.
    double frames = std::round(o.duration.value_or(kDefaultDuration) * o.fps.value_or(Rate{25, 1}).value());
    // Tested while still a double, since casting a value outside int32 is undefined; the negated
    // form refuses NaN as well. The options' own ranges do not make this needless: 3600 s at 240
    // fps is 864000 frames, and 0.01 s at 25 rounds to 0.
    if (!(frames >= 2 && frames <= kMaxFrames))
        throw UsageError("--duration/--fps: gives " + FormatNumber(frames) + " frames; need 2 to 100000");
    return static_cast<int32_t>(frames);
}

// The defaults and the limit named here (9 pictures, 2 s at 25 fps, 10 Gpixels) are typed out, not
// taken from the constants above, so both must change together.
const char* kRenderExamples = R"(Examples:
  quadroll render a.jpg b.png -o transition.gif
  quadroll render a.jpg b.png -o sheet.sheet.png --style vertical
  quadroll render a.jpg b.png -o clip.mp4 --duration 1.5 --fps 30000/1001 --size 1280x720
  quadroll render a.jpg b.png -o frames/%04d.png --frames 50 --reverse
  quadroll render a.jpg b.png -o mid.png --at 0.375 --rect 40,30,240,180

Outputs, by the name after -o (its folder must exist):
  NAME.png with --at P   one frame at progress P (0 shows FROM, 1 shows TO)
  NAME.sheet.png         contact sheet: --frames N pictures (default 9) at evenly
                         spaced progress, each labelled with its progress
  frames/%04d.png        numbered PNG sequence, numbered from 0
  NAME.gif .mp4 .mov .mkv .webm
                         clip encoded by ffmpeg (default 2 s at 25 fps), checked
                         with ffprobe before it is put in place; all but .gif
                         are BT.709 yuv420p, tagged so, with even sides (an odd
                         picture size is rounded down, with a note)
Jobs of more than 10 Gpixels (frames x width x height) need --force.
A file name that starts with '-' goes after --:
  quadroll render -o out.gif -- -from.png to.png
Inputs: PNG, JPEG or BMP, told apart by their contents. TO is fitted to
FROM's size (or both to --size): scaled to cover it and cropped evenly, or
with --fit contain scaled to fit inside it and padded with --pad-colour
(transparent with --alpha). Outside --rect a frame shows FROM.
--alpha keeps the pictures' transparency (a PNG's alpha): each pixel has
the alpha of the source pixel it shows; for PNG outputs (one frame or a
sequence), .webm (VP9 with alpha, yuva420p) and .mov (ProRes 4444).)";

}  // namespace

// Registers the command without running it: the callback stores a closure in *run, and rendering
// starts when that closure is called.
void AddRenderCommand(CLI::App& app, CommandRun* run) {
    // Shared because CLI11 keeps pointers into *o after this function returns. The callback's copy
    // keeps it alive through parsing, and the stored closure's copy through the run.
    auto o = std::make_shared<RenderOptions>();
    CLI::App* command = app.add_subcommand("render", "Render the transition between two pictures");
    command->add_option("FROM", o->from, "Picture the transition starts from")->required();
    command->add_option("TO", o->to, "Picture the transition ends on")->required();
    command->add_option("-o,--output", o->output, "Output file or pattern (see below)")->required();
    AddRollOptions(command, &o->roll);
    auto* frames = command->add_option("--frames", o->frames, "Number of frames (2 to 100000)")
                       ->check(Within(2, 100000, "frames"));
    auto* duration = command->add_option("--duration", o->duration, "Length in seconds (default 2)")
                         ->check(Within(0.01, 3600, "seconds"));
    frames->excludes(duration);
    AddRateOption(command, "--fps", &o->fps, 1, 240, "Frames per second, like 25 or 30000/1001 (default 25)");
    AddSizeOption(command, "--size", &o->size, "Output size WxH; both pictures are fitted to it");
    auto* at = command->add_option("--at", o->at, "Render one frame at progress P, 0 to 1")->check(Within(0, 1, ""));
    // Exclusion works both ways in CLI11, so at most one of --frames, --duration and --at can be
    // given.
    at->excludes(frames)->excludes(duration);
    // The range starts at 1, so RunRender can read columns > 0 as "the option was given".
    command->add_option("--columns", o->columns, "Contact sheet: pictures per row")->check(Within(1, 100, "columns"));
    command->add_flag("--force", o->force, "Start a job of more than 10 Gpixels");
    command->add_option("--fit", o->fit, "cover (default): scale and crop to fill; contain: scale to fit inside, pad")
        ->check(OneOf({"cover", "contain"}));
    AddPadColourOption(command, &o->pad_colour);
    command->add_flag("--alpha", o->alpha,
                      "Keep the pictures' alpha: each output pixel has the alpha of the pixel it shows (PNG, .webm, .mov)");
    AddCommonOptions(command, &o->common, true);
    AddBatchOptions(command, &o->common);
    command->footer(std::string(kRenderExamples) + kExitCodesHelp);
    command->callback([o, run] { *run = [o] { return RunRender(*o); }; });
}

// Works in order of cost: conflicts between the output's name and the options first, then the
// folder, reading the pictures and the size checks, with the module and the drawing last. A
// refusal thus comes before the expensive steps. Failures leave as exceptions; the one return
// value is 0.
int RunRender(const RenderOptions& o) {
    const OutputFormat* video = nullptr;
    const OutputForm form = ClassifyOutput(o.output, o.at.has_value(), &video);
    EncodeChoice choice = form == OutputForm::kVideo ? ChooseEncoding(o.output, false, -1, "medium") : EncodeChoice{};
    choice.alpha = o.alpha;
    if (o.columns > 0 && form != OutputForm::kSheet)
        throw UsageError("--columns: only a contact sheet (NAME.sheet.png) has columns");
    const int32_t frames = form == OutputForm::kSinglePng ? 1 : FrameCount(o, form);
    SetReportOutput(o.output);
    if (o.common.no_overwrite) {
        // Every file of a sequence there: done before. Some of them only:
        // another run's, which -n may neither finish nor replace.
        int32_t present = 0;
        // A sequence is counted file by file against the planned frames: with 50 planned, 50
        // present end the run through OutputExists, 12 present are a Failure, and none lets it go
        // on.
        const int32_t files = form == OutputForm::kSequence ? frames : 1;
        for (int32_t i = 0; i < files; ++i)
            present += PathTaken(form == OutputForm::kSequence ? SequencePath(o.output, i) : o.output) ? 1 : 0;
        if (present == files) throw OutputExists(o.output);
        if (present > 0)
            throw Failure(o.output + ": " + std::to_string(present) + " of its " + std::to_string(files) +
                          " frames exist; --no-overwrite leaves them alone");
        SetNoOverwrite(true);
    }

    // The form is tested first because video starts as null and is meant to be read for a video
    // output alone.
    const bool alphaVideo = form == OutputForm::kVideo && (video->codec == VideoCodec::kVp9 || video->extension == ".mov");
    if (o.alpha && form != OutputForm::kSinglePng && form != OutputForm::kSequence && !alphaVideo)
        throw UsageError("--alpha: only PNG outputs (NAME.png with --at, a numbered sequence), .webm (VP9) and .mov "
                         "(ProRes 4444) keep alpha");
    if (o.pad_colour && o.fit != "contain") throw UsageError("--pad-colour: only --fit contain pads");
    Padding pad;
    // The returned text is dropped because the parser has already accepted this colour; the call
    // is made for the bytes.
    if (o.pad_colour) ColourRefusal(*o.pad_colour, pad.rgb);
    pad.transparent = o.alpha;

    std::optional<Size> size = o.size;
    TransitionSettings settings = o.roll.Settings();
    settings.keep_alpha = o.alpha;

    // Before any work: a mistyped folder is no new folder, save a sequence's own.
    if (form == OutputForm::kSequence) RequireOutputFolderOrItsParent(o.output);
    else RequireOutputFolder(o.output);
    Image from = LoadImage(o.from);
    Image to = LoadImage(o.to);
    if (!o.alpha) {
        // Without --alpha every picture is drawn as it always was: opaque.
        from.alpha.clear();
        to.alpha.clear();
    }
    // Remembered before size is filled in from FROM, so that EvenSize can tell a size that was
    // asked for from one taken from the picture.
    const bool asked = size.has_value();
    if (!size) size = Size{from.width, from.height};
    std::string note;  // said once the output is there
    // Settled before the checks and the fitting below, so that they work with the size that is
    // encoded. By the rounding the help describes, a 641x361 picture becomes 640x360.
    if (form == OutputForm::kVideo) size = EvenSize(choice, *size, asked, &note);
    // The rectangle is measured in output pixels, so with --size it is held to that size and not
    // to FROM's own.
    if (!settings.whole_picture) CheckRect(settings.rect, size->width, size->height);
    // Comes before the fitting, so an oversized job is refused before scaled pictures are made.
    CheckJobSize(frames, size->width, size->height, form, o.force);
    if (o.fit == "contain") {
        from = FitImageInside(from, size->width, size->height, pad);
        to = FitImageInside(to, size->width, size->height, pad);
    } else {
        from = FitImage(from, size->width, size->height);
        to = FitImage(to, size->width, size->height);
    }

    // Declared before the transition that is built on it, so it is destroyed after it.
    PluginModule module(o.common.plugin.empty() ? DefaultModulePath() : o.common.plugin);
    Transition transition(module, from, to, settings);

    switch (form) {
        case OutputForm::kSinglePng:
            // --at is a position along the transition, eased like every frame.
            WritePng(transition.FrameImage(settings.easing == quadroll::Easing::kLinear
                                               ? static_cast<float>(*o.at)
                                               : quadroll::EasedProgress(settings.easing, *o.at)),
                     o.output);
            break;
        case OutputForm::kSequence:
            WriteSequence(transition, o.output, frames, o.common.quiet, o.common.progress);
            break;
        // The braces give columns and block a scope of their own; without them the jump to the
        // video case would cross their initialisation, which C++ forbids.
        case OutputForm::kSheet: {
            // The narrowest square that holds the pictures: 9 frames give 3 columns, 10 give
            // ceil(3.16) = 4.
            int32_t columns = o.columns > 0 ? o.columns
                                            : static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(frames))));
            // Checked before RenderSheetBlock, so a refused sheet costs no drawing.
            CheckSheetSize("-o " + o.output, size->width, size->height, frames, columns, 1);
            SheetBlock block = RenderSheetBlock(FrameRun{&transition, EvenProgress(frames, settings.easing)}, "");
            WritePng(ComposeSheet({block}, columns), o.output);
            break;
        }
        case OutputForm::kVideo:
            // The default rate here must match the one in FrameCount, or a clip made with
            // --duration alone would not last as long as asked.
            WriteVideo({FrameRun{&transition, EvenProgress(frames, settings.easing)}}, o.output, choice,
                       EncodeSettings{o.common.ffmpeg, o.fps.value_or(Rate{25, 1}).Text(), o.common.quiet,
                                      std::chrono::seconds(o.common.ffmpeg_timeout), o.common.progress});
            break;
    }
    // Goes to stderr, because stdout carries the output's name or the JSON line.
    if (!note.empty() && !o.common.quiet) std::fprintf(stderr, "quadroll render: %s\n", note.c_str());
    Report().frames = frames;
    // A clip made here has all its frames encoded and none copied; for the other forms both fields
    // stay untouched.
    if (form == OutputForm::kVideo) Report().encoded_frames = frames, Report().copied_frames = 0;
    // Comes last, when the report holds its counts; an exception from any earlier step skips it.
    SayOutput(o.output);
    return 0;
}

}  // namespace quadroll_cli
