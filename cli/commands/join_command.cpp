// quadroll join: the roll between the end of one clip and the start of
// another, sound included, streamed through ffmpeg children.
//
// Three ffmpeg processes run side by side: a decoder per clip and one
// encoder (ffmpeg_arguments.h), which also reads the clips' sound itself.
// Frames cross the pipes raw, in the form the encoder takes (raw_frame.h:
// yuv420p for the usual codecs, in the matrix colour.h picks from ONE;
// bgr24 for --lossless and GIF; rgba with --alpha, whose transition frames
// carry their alpha through the roll, transition.h). Pass-through frames go from a decoder's
// pipe to the encoder's as they are; only transition frames are put in the
// editor's layout, drawn by the module and put back, and what the roll left
// alone keeps the decoded samples (unrolled_pixels.h).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <tuple>

#include "cli/plumbing/child_process.h"
#include "cli/media/clip_decoder.h"
#include "cli/media/clip_probe.h"
#include "cli/plumbing/cli_error.h"
#include "cli/commands/commands.h"
#include "cli/commands/join_parts.h"
#include "cli/media/ffmpeg_arguments.h"
#include "cli/media/output_forms.h"
#include "cli/media/join_plan.h"
#include "cli/plumbing/number_text.h"
#include "cli/plumbing/output_file.h"
#include "cli/plumbing/path_argument.h"
#include "cli/module/plugin_module.h"
#include "cli/plumbing/progress_bar.h"
#include "cli/plumbing/run_report.h"
#include "cli/media/raw_frame.h"
#include "cli/module/transition.h"
#include "cli/media/unrolled_pixels.h"
#include "cli/media/video_encoder.h"

namespace quadroll_cli {

namespace {

const char* kJoinExamples = R"(Examples:
  quadroll join one.mp4 two.mov -o joined.mp4
  quadroll join one.mp4 two.mp4 -o joined.mp4 --duration 1.5 --style vertical --reverse
  quadroll join one.mkv title.png -o joined.webm --still 3 --size 1280x720 --fps 29.97
  quadroll join one.mp4 two.mp4 -o exact.mkv --lossless --no-audio
  quadroll join take1.mp4 take2.mp4 -o joined.mp4 --copy
  quadroll join take1.mp4 take2.mp4 -o joined.mp4 --plan

ONE plays up to its last --duration seconds; over those the roll runs between
ONE's tail and TWO's head, both moving; then the rest of TWO plays. The output
takes ONE's size, frame rate and colour tags (or --size, --fps); TWO is scaled
to cover that size, cropped evenly (--fit contain: scaled to fit inside and
padded with --pad-colour), retimed and converted to ONE's colours.
Sound crossfades over the same frames; a clip without sound is silence there.
Inputs: anything ffmpeg decodes; a still picture lasts --still seconds (a JPEG
stood up as its Exif block says). When both are H.264 in MP4, QuickTime or
Matroska of the same size, pixel shape, scan and rate, from any encoder, the
video outside the transition is copied, not re-encoded (--copy, --no-copy);
when it cannot be, one line says why. --plan prints which frames would be
copied and why, and makes nothing.
Outputs, by name (the folder must exist): .mp4 and .mov (H.264, AAC), .mkv
(H.264, AAC; FFV1, FLAC with --lossless), .webm (VP9, Opus), .gif (no sound).
--alpha keeps the clips' transparency (VP9 with alpha, ProRes 4444, PNG and
other pictures with alpha; a clip without counts as opaque): each pixel has
the alpha of the source pixel it shows, --fit contain pads with transparent
pixels, and the output is .webm (VP9 with alpha, yuva420p, Opus) or .mov
(ProRes 4444, AAC), progressive, every frame encoded.)";

}  // namespace

// Checks here look at one value at a time; rules that join several options, or need the output's
// format, wait for RunJoin. The options are shared with the callback because the parser fills them
// after this function returns.
void AddJoinCommand(CLI::App& app, CommandRun* run) {
    auto o = std::make_shared<JoinOptions>();
    CLI::App* command = app.add_subcommand("join", "Join two video clips with the transition between them");
    command->add_option("ONE", o->one, "Clip (or picture) the output starts with")->required();
    command->add_option("TWO", o->two, "Clip (or picture) the output ends with")->required();
    command->add_option("-o,--output", o->output, "Output clip: " + OutputExtensions())->required();
    command->add_option("--duration", o->duration, "Seconds of the transition (default 1)")
        ->check(Within(0.01, 3600, "seconds"));
    AddRollOptions(command, &o->roll);
    AddSizeOption(command, "--size", &o->size, "Output size WxH (default: ONE's)");
    command->add_option("--fit", o->fit,
                        "cover (default): a clip of another shape is scaled and cropped to fill; contain: scaled "
                        "to fit inside, padded")
        ->check(OneOf({"cover", "contain"}));
    AddPadColourOption(command, &o->pad_colour);
    command->add_flag("--alpha", o->alpha,
                      "Keep the clips' alpha: each output pixel has the alpha of the pixel it shows (.webm VP9 "
                      "with alpha, .mov ProRes 4444)");
    AddRateOption(command, "--fps", &o->fps, 1, kMaxJoinFps, "Output frame rate, like 25 or 30000/1001 (default: ONE's)");
    command->add_flag("--keep-sar", o->keep_sar,
                      "Keep ONE's stored size and pixel shape (default: square pixels in ONE's display shape)");
    command->add_flag("--deinterlace", o->deinterlace,
                      "Progressive output (bwdif) even when ONE is interlaced (default: keep ONE's fields; "
                      ".webm and .gif are always progressive)");
    command->add_option("--still", o->still, "Seconds a still picture lasts (default 2)")
        ->check(Within(0.01, 3600, "seconds"));
    command->add_flag("--no-audio", o->no_audio, "Leave the sound out");
    command->add_flag("--allow-short", o->allow_short,
                      "A clip holding fewer frames than its header says (by more than 1 s and 2 %) is used as it is, "
                      "with a warning, instead of refused");
    command->add_flag("--lossless", o->lossless, "FFV1 and FLAC in .mkv: frames and samples kept exactly");
    // The range spans both codecs, since a check on this one value cannot know which codec the
    // output name will pick.
    command->add_option("--crf", o->crf, "Quality: lower is better (H.264 0-51, default 18; VP9 0-63, default 30)")
        ->check(Within(0, 63, ""));
    // The option itself is kept, because the string cannot tell a typed "medium" from the default,
    // and a typed preset turns automatic copying off.
    CLI::Option* preset = command->add_option("--preset", o->preset, "H.264 speed preset (default medium)")
        ->check(OneOf({"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"}));
    CLI::Option* copy = command->add_flag(
        "--copy", o->copy,
        "Copy the video outside the transition instead of re-encoding it, or say why it cannot be (default: "
        "copy when both clips are H.264 made alike by x264 and neither --crf nor --preset is given)");
    command->add_flag("--no-copy", o->no_copy, "Re-encode every frame")->excludes(copy);
    command->add_flag("--plan", o->plan,
                      "Print which frames would be copied and which encoded, and why, then stop: no clip is made");
    command->add_flag("--timings", o->timings, "Print where the time went");
    AddCommonOptions(command, &o->common, true);
    AddBatchOptions(command, &o->common);
    command->footer(std::string(kJoinExamples) + kExitCodesHelp);
    // Runs when the line has been parsed, the first moment the count of --preset is known. The
    // stored run holds only the options, so it does not depend on the parser's option objects.
    command->callback([o, run, preset] {
        o->preset_given = preset->count() > 0;
        *run = [o] { return RunJoin(*o); };
    });
}

// Runs from cheap to costly: option conflicts, then probing both clips, then the plan and its
// final size, then the module, then an attempt to copy, and last the full encode. Each stage uses
// values the one before has settled, so moving a step up can make it read a size or format that is
// not final yet.
int RunJoin(const JoinOptions& o) {
    if (o.copy && (o.crf || o.preset_given))
        throw UsageError("--copy: the re-encoded part's quality follows the clips' own; leave out --crf and --preset");
    // A name of unknown form gives a null format and passes this block; ChooseEncoding, next,
    // deals with the name itself.
    if (o.alpha) {
        const OutputFormat* form = OutputFormatOf(o.output);
        if (form != nullptr && form->extension != ".webm" && form->extension != ".mov")
            throw UsageError("--alpha: only .webm (VP9 with alpha) and .mov (ProRes 4444) keep alpha; " +
                             form->extension + " holds none");
        if (o.lossless) throw UsageError("--lossless: FFV1 in .mkv keeps no alpha here; leave out --alpha or --lossless");
        if (o.copy) throw UsageError("--copy: copies H.264, which holds no alpha; leave out --copy or --alpha");
        if (o.preset_given) throw UsageError("--preset: sets H.264, which --alpha does not write");
    }
    // The -1 stands for no --crf, which leaves the quality to the default.
    EncodeChoice choice = ChooseEncoding(o.output, o.lossless, o.crf.value_or(-1), o.preset);
    // Separate from the alpha checks above because it needs the format that ChooseEncoding has
    // just found.
    if (o.alpha && choice.format->extension == ".mov" && o.crf)
        throw UsageError("--crf: ProRes 4444 has no quality setting");
    // Set before EvenSize, pixels() and the encode job take the choice; later, the job's copy
    // would miss it.
    choice.alpha = o.alpha;
    SetReportOutput(o.output);
    // Tested before any work, so an existing output costs no encoding time; the setting then stays
    // on for the rest of the run.
    if (o.common.no_overwrite) {
        if (PathTaken(o.output)) throw OutputExists(o.output);
        SetNoOverwrite(true);
    }
    JoinRequest request;
    request.duration = o.duration;
    request.still_seconds = o.still;
    // A format with no audio codec, such as .gif, drops the sound without an error, just as
    // --no-audio does.
    request.audio = !o.no_audio && !choice.format->audio.empty();
    request.size = o.size;
    request.fps = o.fps;
    request.keep_sar = o.keep_sar;
    // ProRes 4444 is written as whole frames.
    request.keep_fields = !o.deinterlace && choice.format->fields && !o.alpha;
    request.allow_short = o.allow_short;
    TransitionSettings settings = o.roll.Settings();
    settings.keep_alpha = o.alpha;
    if (o.pad_colour && o.fit != "contain") throw UsageError("--pad-colour: only --fit contain pads");

    // The encoder reads both clips' sound while it writes; never replace one of them.
    for (const std::string* input : {&o.one, &o.two}) {
        // Compares the files themselves, not the spelling of their paths, so a link to an input or
        // a relative path to it is caught as well. With the error code, an output that does not
        // exist yet gives false instead of an exception.
        std::error_code ec;
        if (std::filesystem::equivalent(o.output, *input, ec))
            throw UsageError("-o " + o.output + ": is also an input; name a new file");
    }

    // Comes before the probes, so a wrong folder is reported without starting ffprobe.
    RequireOutputFolder(o.output);
    const std::string& ffmpeg = o.common.ffmpeg;
    const std::string ffprobe = FfprobeFor(ffmpeg);
    const std::chrono::milliseconds timeout = std::chrono::seconds(o.common.ffmpeg_timeout);
    const ClipInfo one = ProbeClip(ffprobe, o.one, timeout);
    const ClipInfo two = ProbeClip(ffprobe, o.two, timeout);
    // Turns the two probed clips and the request into frame counts, size, rate and sound offsets.
    // Everything from here on reads the plan, not the request.
    JoinPlan plan = PlanJoin(one, two, request);
    std::string note;
    // The codec may need other dimensions than planned, so the plan is overwritten at once: the
    // rectangle check, the transition, the converter and the frame buffers must all agree on one
    // size. The note is kept and shown at the end, after the progress bar.
    const Size even = EvenSize(choice, Size{plan.width, plan.height}, request.size.has_value(), &note);
    plan.width = even.width;
    plan.height = even.height;
    // Waits until here because the rectangle has to fit the final output size, which may come from
    // ONE.
    if (!settings.whole_picture) CheckRect(settings.rect, plan.width, plan.height);
    // Guards the narrowing to int32_t further down, where total and n are taken from the plan.
    if (plan.total_frames() > INT32_MAX)
        throw UsageError("-o " + o.output + ": the joined clip would be too long (more than " +
                         std::to_string(INT32_MAX) + " frames)");
    auto warn = [](const std::string& text) { std::fprintf(stderr, "quadroll join: warning: %s\n", text.c_str()); };
    for (const std::string& w : plan.warnings) warn(w);

    PluginModule module(o.common.plugin.empty() ? DefaultModulePath() : o.common.plugin);
    Transition roll(module, plan.width, plan.height, settings);
    const RawPixels pixels = choice.pixels();
    // A picture file's full range belongs to its format (JPEG, PNG), not to
    // a video someone chose to make: a joined clip that starts with a title
    // picture is limited range, as video usually is.
    ColourTags oneTags = one.colour;
    if (one.still) oneTags.range.clear();
    // RGBA frames are turned into BT.709 samples by the encoder, tagged so.
    const ColourPlan colour = o.alpha ? PictureColour() : JoinColour(oneTags, one.width, one.height);
    // The size of one raw frame as it crosses the pipes; decoders, converter and encoder must
    // agree on it, so all are given the same pixel form and dimensions.
    const size_t frameBytes = RawFrameBytes(pixels, plan.width, plan.height);
    FrameConverter converter(pixels, colour.matrix, plan.width, plan.height, 0, colour.full_range);
    FrameTarget target{pixels, colour, plan.width, plan.height, plan.sar, plan.scan, plan.rate};
    target.contain = o.fit == "contain";
    // Writes the parsed colour into target.pad; without the option the target keeps its own
    // default.
    if (o.pad_colour) ColourRefusal(*o.pad_colour, target.pad);
    // Lengths are given in samples but worked out from the plan's frame counts, so the crossfade
    // covers the same stretch as the roll.
    const SoundSides sound{FfmpegPath(one.path),
                           FfmpegPath(two.path),
                           plan.one_audio,
                           plan.two_audio,
                           plan.Samples(plan.one_frames),
                           plan.Samples(plan.two_frames),
                           plan.Samples(plan.transition_frames),
                           plan.one_layout,
                           plan.two_layout,
                           plan.channel_layout,
                           plan.one_audio_offset,
                           plan.two_audio_offset};
    // Holds a pointer to sound, not a copy, so sound must stay alive for as long as the job is
    // used.
    const EncodeJob job{choice, plan.width, plan.height, plan.rate.Text(), colour.tags, &sound, plan.sar, plan.scan, {}};

    const auto total = static_cast<int32_t>(plan.total_frames());
    const auto n = static_cast<int32_t>(plan.transition_frames);
    StageClock clock;
    // Ties together what both ways of joining share. It borrows the transition, the converter and
    // the clock, and has no progress bar until the full encode sets one.
    FrameWork work{&roll, &converter, pixels, frameBytes, plan.width, plan.height, nullptr, &clock};
    // Copying is tried by default and with --copy. --no-copy, --crf or --preset turn the default
    // off, and --alpha rules it out; --copy together with any encoder setting was refused at the
    // top.
    const bool tryCopy = !o.alpha && (o.copy || (!o.no_copy && !o.crf && !o.preset_given));
    // Leaves before any decoder or encoder is made here. The text goes to stdout because with
    // --plan it is the result.
    if (o.plan) {
        std::string text;
        if (tryCopy) {
            const JoinSetting setting{&o, &one, &two, &plan, choice, target, job, ffmpeg, ffprobe, timeout};
            text = CopyPlanText(setting, clock);
        } else {
            const std::string why = o.alpha     ? "--alpha: the output holds no H.264"
                                    : o.no_copy ? "--no-copy"
                                                : "--crf or --preset sets the encoder";
            // Frames count from 0, so a join of 155 frames reads "frames 0-154".
            text = "frames 0-" + std::to_string(total - 1) + ": encoded, every frame (" + why + ")\n";
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (tryCopy) {
        const JoinSetting setting{&o, &one, &two, &plan, choice, target, job, ffmpeg, ffprobe, timeout};
        std::string refusal;
        // On true the output is finished, and work.done holds the frames that had to be encoded;
        // on false refusal says why, and control falls through to the full encode below.
        if (CopyJoin(setting, work, &refusal)) {
            if (o.timings)
                std::fprintf(stderr,
                             "quadroll join: %d frames, %d of them encoded; reading the clips' packets %.2f s, waiting "
                             "for the decoders %.2f s, the roll %.2f s, layout conversion %.2f s, waiting for the "
                             "encoders %.2f s, then for the sound %.2f s\n",
                             total, work.done, clock.probe, clock.decode, clock.roll, clock.layout, clock.encode,
                             clock.sound);
            if (!note.empty() && !o.common.quiet) std::fprintf(stderr, "quadroll join: %s\n", note.c_str());
            // The copied frames are what is left: of 155 frames with 60 encoded, 95 are reported
            // as copied.
            Report().frames = total;
            Report().encoded_frames = work.done;
            Report().copied_frames = total - work.done;
            SayOutput(o.output);
            return 0;
        }
        // Why a join takes the long way is news, unless nothing could be
        // copied anyway: a still, or an output form that holds no H.264.
        const bool couldCopy = !choice.lossless && choice.format->codec == VideoCodec::kH264 && !one.still && !two.still;
        // With --copy the reason is given even for a still or another codec, because the user
        // asked; --quiet silences it either way.
        if ((o.copy || couldCopy) && !o.common.quiet)
            std::fprintf(stderr, "quadroll join: encoding every frame: %s\n", refusal.c_str());
    }

    // Created only after copying has been ruled out. Each decoder is asked for its clip's whole
    // planned length, the frames under the roll included.
    ClipDecoder first(ffmpeg, one, target, plan.one_frames, timeout);
    ClipDecoder second(ffmpeg, two, target, plan.two_frames, timeout);
    // Frames really decoded count, not the header: a clip that runs dry
    // early fails (or, with --allow-short, its last frame stands in).
    for (auto [decoder, clip, frames] :
         {std::tuple{&first, &one, plan.one_frames}, std::tuple{&second, &two, plan.two_frames}})
        if (!clip->still && !o.allow_short)
            decoder->LimitShortfall(ShortfallAllowed(frames, plan.rate.value()), plan.rate.value());
    // The argument builder is a callback because the encoder supplies the path to write to. It
    // refers to job, which is declared earlier and so outlives it.
    VideoEncoder encoder(
        ffmpeg, o.output, plan.width, plan.height,
        [&](const std::string& output) { return EncoderArguments(ffmpeg, job, output); }, timeout);
    ProgressBar bar("joining", total, o.common.quiet, o.common.progress);
    work.bar = &bar;
    // The copy attempt was handed the same work and clock, so both are reset and the counts and
    // timings cover this pass alone. The clock is assigned in place, which keeps the pointer
    // inside work valid.
    work.done = 0;
    clock = StageClock{};
    // The roll overlaps the two clips, so its n frames come off both: clips of 100 and 80 frames
    // with a roll of 25 give 75 from ONE, 25 rolled and 55 from TWO, 155 in all. The decoders are
    // read in step during the middle part.
    StreamJoinFrames(work, first, second, encoder, plan.one_frames - n, n, plan.two_frames - n);
    bar.Finish();
    encoder.Finish();
    // Charged after Finish returns, so the wait for the encoder to complete counts as encoding
    // time.
    clock.Charge(&clock.encode);
    // Stills are left out because repeating a frame is how they last. For a clip, repeats mean its
    // video ran out within the allowed shortfall, or further with --allow-short.
    for (auto [decoder, clip] : {std::pair{&first, &one}, std::pair{&second, &two}})
        if (!clip->still && decoder->repeated() > 0)
            warn(clip->path + ": its video ended " + std::to_string(decoder->repeated()) +
                 " frames early; its last frame stands in for them");

    if (o.timings)
        std::fprintf(stderr,
                     "quadroll join: %d frames; waiting for the decoders %.2f s, the roll %.2f s, "
                     "layout conversion %.2f s, waiting for the encoder %.2f s\n",
                     total, clock.decode, clock.roll, clock.layout, clock.encode);
    if (!note.empty() && !o.common.quiet) std::fprintf(stderr, "quadroll join: %s\n", note.c_str());
    // Nothing is copied on this path, so every output frame counts as encoded, the ones passed
    // through from a decoder included.
    Report().frames = total;
    Report().encoded_frames = total;
    Report().copied_frames = 0;
    SayOutput(o.output);
    return 0;
}

}  // namespace quadroll_cli
