// quadroll join: the roll between the end of one clip and the start of
// another, sound included, streamed through ffmpeg children.
//
// Three ffmpeg processes run side by side: a decoder per clip and one
// encoder (join_encoding.h), which also reads the clips' sound itself.
// Frames cross the pipes raw, in the form the encoder takes (raw_frame.h:
// yuv420p for the usual codecs, bgr24 for --lossless). Pass-through frames go
// from a decoder's pipe to the encoder's as they are; only transition frames
// are put in the editor's layout, drawn by the module and put back.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "tools/quadroll/plumbing/child_process.h"
#include "tools/quadroll/media/clip_decoder.h"
#include "tools/quadroll/media/clip_probe.h"
#include "tools/quadroll/plumbing/cli_error.h"
#include "tools/quadroll/commands/commands.h"
#include "tools/quadroll/media/join_encoding.h"
#include "tools/quadroll/media/join_plan.h"
#include "tools/quadroll/plumbing/number_text.h"
#include "tools/quadroll/commands/option_values.h"
#include "tools/quadroll/plumbing/path_argument.h"
#include "tools/quadroll/module/plugin_module.h"
#include "tools/quadroll/plumbing/progress_bar.h"
#include "tools/quadroll/media/raw_frame.h"
#include "tools/quadroll/module/transition.h"
#include "tools/quadroll/media/video_encoder.h"

namespace quadroll_cli {

namespace {

constexpr double kMaxTransitionSeconds = 86400;

// Seconds this process spends on each stage (or waiting for it), for --timings.
struct StageClock {
    using Clock = std::chrono::steady_clock;
    double decode = 0, roll = 0, layout = 0, encode = 0;
    Clock::time_point mark = Clock::now();
    void Charge(double* stage) {
        Clock::time_point now = Clock::now();
        *stage += std::chrono::duration<double>(now - mark).count();
        mark = now;
    }
};

}  // namespace

int RunJoin(const JoinOptions& o) {
    const EncodeChoice choice = ChooseEncoding(o.output, o.lossless, o.crf.value_or(-1), o.preset);
    if (!(o.duration > 0))
        throw UsageError("--duration " + FormatNumber(o.duration) + ": the transition needs more than 0 seconds");
    if (o.duration > kMaxTransitionSeconds)
        throw UsageError("--duration " + FormatNumber(o.duration) + ": the transition may last at most " +
                         FormatNumber(kMaxTransitionSeconds) + " seconds (a day)");
    JoinRequest request;
    request.duration = o.duration;
    request.still_seconds = o.still;
    request.audio = !o.no_audio;
    request.allow_short = o.allow_short;
    if (!o.size.empty()) request.size = ParseSize("--size", o.size);
    if (!o.fps.empty()) {
        Rate rate = ParseRate(o.fps);
        if (!rate.known() || rate.value() < 1.0 || rate.value() > kMaxJoinFps)
            throw UsageError("--fps " + o.fps + ": expected 1 to 240 frames per second, like 25 or 30000/1001");
        request.fps = rate;
    }
    const TransitionSettings settings = ParseRollOptions(o.style, o.reverse, o.rect);

    // The encoder reads both clips' sound while it writes; never replace one of them.
    for (const std::string* input : {&o.one, &o.two}) {
        std::error_code ec;
        if (std::filesystem::equivalent(o.output, *input, ec))
            throw UsageError("-o " + o.output + ": is also an input; name a new file");
    }

    const std::string& ffmpeg = o.common.ffmpeg;
    const std::string ffprobe = FfprobeFor(ffmpeg);
    const std::chrono::milliseconds timeout = std::chrono::seconds(o.common.ffmpeg_timeout);
    const ClipInfo one = ProbeClip(ffprobe, o.one, timeout);
    const ClipInfo two = ProbeClip(ffprobe, o.two, timeout);
    const JoinPlan plan = PlanJoin(one, two, request);
    if (!settings.whole_picture) CheckRect(settings.rect, plan.width, plan.height);
    if (plan.total_frames() > INT32_MAX)
        throw UsageError("-o " + o.output + ": the joined clip would be too long (more than " +
                         std::to_string(INT32_MAX) + " frames)");
    auto warn = [](const std::string& text) { std::fprintf(stderr, "quadroll join: warning: %s\n", text.c_str()); };
    for (const std::string& w : plan.warnings) warn(w);

    PluginModule module(o.common.plugin.empty() ? DefaultModulePath() : o.common.plugin);
    Transition roll(module, plan.width, plan.height, settings);
    const RawPixels pixels = FramePixels(choice);
    const size_t frameBytes = RawFrameBytes(pixels, plan.width, plan.height);
    ClipDecoder first(ffmpeg, one, pixels, plan.width, plan.height, plan.rate, plan.one_frames, timeout);
    ClipDecoder second(ffmpeg, two, pixels, plan.width, plan.height, plan.rate, plan.two_frames, timeout);
    // Frames really decoded count, not the header: a clip that runs dry
    // early fails (or, with --allow-short, its last frame stands in).
    for (auto [decoder, clip, frames] : {std::tuple{&first, &one, plan.one_frames}, std::tuple{&second, &two, plan.two_frames}})
        if (!clip->still && !o.allow_short) decoder->LimitShortfall(ShortfallAllowed(frames, plan.rate.value()), plan.rate.value());
    VideoEncoder encoder(
        ffmpeg, o.output, plan.width, plan.height,
        [&](const std::string& output) {
            return JoinEncoderArguments(ffmpeg, plan, choice, FfmpegPath(one.path), FfmpegPath(two.path), output);
        },
        timeout);

    const auto total = static_cast<int32_t>(plan.total_frames());
    const auto n = static_cast<int32_t>(plan.transition_frames);
    const int64_t head = plan.one_frames - n;
    ProgressBar bar("joining", total, o.common.quiet, o.common.progress);
    StageClock clock;
    HostPicture from(plan.width, plan.height), to(plan.width, plan.height);
    std::vector<uint8_t> raw(frameBytes);
    int32_t done = 0;
    auto pass = [&](ClipDecoder& decoder) {
        const uint8_t* frame = decoder.Next();
        clock.Charge(&clock.decode);
        encoder.AddRawFrame(frame, frameBytes);
        clock.Charge(&clock.encode);
        bar.Step(++done);
    };
    for (int64_t k = 0; k < head; ++k) pass(first);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* a = first.Next();
        const uint8_t* b = second.Next();
        clock.Charge(&clock.decode);
        RawToHost(pixels, a, &from);
        RawToHost(pixels, b, &to);
        clock.Charge(&clock.layout);
        const HostPicture& frame = roll.Frame(from, to, FrameProgress(i, n));
        clock.Charge(&clock.roll);
        HostToRaw(pixels, frame, raw.data());
        clock.Charge(&clock.layout);
        encoder.AddRawFrame(raw.data(), frameBytes);
        clock.Charge(&clock.encode);
        bar.Step(++done);
    }
    first.Finish();
    for (int64_t k = n; k < plan.two_frames; ++k) pass(second);
    second.Finish();
    clock.Charge(&clock.decode);
    bar.Finish();
    encoder.Finish();
    clock.Charge(&clock.encode);
    for (auto [decoder, clip] : {std::pair{&first, &one}, std::pair{&second, &two}})
        if (!clip->still && decoder->repeated() > 0)
            warn(clip->path + ": its video ended " + std::to_string(decoder->repeated()) +
                 " frames early; its last frame stands in for them");

    if (o.timings)
        std::fprintf(stderr,
                     "quadroll join: %d frames; waiting for the decoders %.2f s, the roll %.2f s, "
                     "layout conversion %.2f s, waiting for the encoder %.2f s\n",
                     total, clock.decode, clock.roll, clock.layout, clock.encode);
    std::printf("%s\n", o.output.c_str());
    return 0;
}

}  // namespace quadroll_cli
