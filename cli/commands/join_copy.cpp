// The join that copies: ONE's packets up to a cut, an encoded middle, TWO's
// packets from a cut, each part with its own parameter sets (copy_plan.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "cli/commands/join_parts.h"
#include "cli/media/copy/copy_plan.h"
#include "cli/media/copy/copy_source.h"
#include "cli/media/copy/decode_delay.h"
#include "cli/media/ffmpeg_arguments.h"
#include "cli/media/output_forms.h"
#include "cli/media/copy/sound_chunks.h"
#include "cli/media/copy/splice_check.h"
#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/output_file.h"
#include "cli/plumbing/path_argument.h"

namespace quadroll_cli {

namespace {

// Seconds as ffmpeg's concat list reads them (to the microsecond); `up`
// rounds up, so that a seek to the time lands on the frame, not before it.
std::string Microseconds(double seconds, bool up = false) {
    const double us = up ? std::ceil(seconds * 1e6 - 1e-3) : std::round(seconds * 1e6);
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", us / 1e6);
    return text;
}

// A concat list entry's file, quoted: inside '...' only a quote needs
// escaping, as '\''.
std::string Quoted(const std::string& path) {
    std::string text = "'";
    for (char c : path) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// A concat list's line naming `path`, which the list's own folder must not change.
std::string ConcatFile(const std::string& path) {
    return "file " + Quoted("file:" + std::filesystem::absolute(path).string()) + "\n";
}

std::string Seconds(int64_t frames, const Rate& rate) {
    return Microseconds(static_cast<double>(frames) * static_cast<double>(rate.den) / static_cast<double>(rate.num));
}

// The seconds of sound worth an encoder of their own.
constexpr int64_t kSoundChunkSeconds = 10;

// The job's whole sound, encoded in pieces side by side (sound_chunks.h)
// while the video is worked on; Finish gives a concat list of them in
// `folder`, empty when the job has no sound. Destroyed unfinished, the
// encoders are stopped.
class SoundPieces {
public:
    SoundPieces(const JoinSetting& s, TemporaryFolder& folder) : s_(s), folder_(folder) {
        const EncodeJob& job = s.job;
        if (job.sound == nullptr || !(job.sound->one || job.sound->two)) return;
        const int64_t samples = job.sound->one_samples + job.sound->two_samples - job.sound->fade_samples;
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        chunks_ = PlanSoundChunks(samples, cores, kSoundChunkSeconds * kAudioRate);
        ChildOptions options;
        options.install_hint = kFfmpegInstallHint;
        for (size_t j = 0; j < chunks_.size(); ++j)
            encoders_.push_back(std::make_unique<ChildProcess>(
                SoundPieceArguments(s.ffmpeg, job, chunks_[j].first, chunks_[j].end, FfmpegPath(Piece(j))),
                options));
    }

    std::string Finish() {
        if (chunks_.empty()) return {};
        std::string list = "ffconcat version 1.0\n";
        auto at = [](int64_t samples, bool up = false) {
            return Microseconds(static_cast<double>(samples) / kAudioRate, up);
        };
        for (size_t j = 0; j < chunks_.size(); ++j) {
            bool stalled = false;
            const ChildExit exit = encoders_[j]->Wait(s_.timeout, &stalled, Piece(j));
            if (stalled || !exit.ok())
                throw Failure(s_.ffmpeg + ": failed while encoding the sound of " + s_.options->output + " (" +
                              (stalled ? std::string("no progress") : ExitDetail(exit, encoders_[j]->LastErrorLine())) +
                              ")");
            const SoundChunk& c = chunks_[j];
            list += ConcatFile(Piece(j));
            // The first piece starts at its priming frame, before 0; the
            // others at their first kept frame. All but the last stop half
            // a frame before the first frame not kept (the demuxer stops at
            // the first packet at or past that time).
            if (c.skip > 0) list += "inpoint " + at(c.skip, true) + "\n";
            if (j + 1 < chunks_.size()) list += "outpoint " + at(c.skip + c.length - kAacFrame / 2) + "\n";
            list += "duration " + at(c.length) + "\n";
        }
        folder_.WriteFile("sound.ffconcat", list.data(), list.size());
        return FfmpegPath(folder_.FilePath("sound.ffconcat"));
    }

private:
    std::string Piece(size_t j) const { return folder_.FilePath("sound" + std::to_string(j) + ".m4a"); }

    const JoinSetting& s_;
    TemporaryFolder& folder_;
    std::vector<SoundChunk> chunks_;
    std::vector<std::unique_ptr<ChildProcess>> encoders_;
};

// The re-encoded part's job: its x264 settings (middle_settings.h), ONE's
// stated tags and pixel shape, no sound, in ONE's timescale.
EncodeJob MiddleJob(const JoinSetting& s, const CopySource& a, const std::string& x264, const std::string& output) {
    EncodeJob job = s.job;
    job.choice = ChooseEncoding(output, false, -1, s.choice.preset);
    job.sound = nullptr;
    job.x264_params = x264;
    // The middle states what ONE states, no more.
    job.tags = StatedTags(s.one->colour);
    // A pixel shape ONE does not state is not written either (0/1: unknown).
    job.sar = a.sample_aspect.empty() ? PixelAspect{0, 1} : s.one->sar;
    job.timescale = a.index.time_base.den;
    job.turn = TurnBackFilter(a.rotation);
    // The clip's pixel shape was turned with its sides; as stored it is not.
    if (RotateTag(a.rotation) % 180 == 90) std::swap(job.sar.num, job.sar.den);
    return job;
}

}  // namespace

namespace {

// A clip's packets and the copy's cuts, or why there are none. Everything
// knowable before encoding is decided here: the headers, then the packets.
std::optional<CopyPlan> DecideCopy(const JoinSetting& s, StageClock& clock, CopySource* a, CopySource* b,
                                   std::string* refusal) {
    const ClipInfo& one = *s.one;
    const ClipInfo& two = *s.two;
    const JoinPlan& plan = *s.plan;
    // What needs no probe first: a still or another form never copies.
    if (s.choice.lossless || s.choice.format->codec != VideoCodec::kH264 || one.still || two.still) {
        *refusal = HeaderRefusal(one, CopySource{}, two, CopySource{}, plan, s.choice);
        return std::nullopt;
    }
    // Each step's two reports are read side by side: ffprobe's start-up
    // is most of their cost.
    {
        auto second = std::async(std::launch::async, [&] { return ProbeCopySource(s.ffprobe, two, s.timeout); });
        *a = ProbeCopySource(s.ffprobe, one, s.timeout);
        *b = second.get();
    }
    *refusal = HeaderRefusal(one, *a, two, *b, plan, s.choice);
    clock.Charge(&clock.probe);
    if (!refusal->empty()) return std::nullopt;
    {
        auto second = std::async(std::launch::async, [&] { ReadPackets(s.ffprobe, two, s.timeout, b); });
        ReadPackets(s.ffprobe, one, s.timeout, a);
        second.get();
    }
    clock.Charge(&clock.probe);
    CopyDecision decision = PlanCopy(one, *a, two, *b, plan, s.choice);
    if (!decision.plan) *refusal = decision.refusal;
    return decision.plan;
}

bool CopyJoinOrRefuse(const JoinSetting& s, FrameWork& work, std::string* refusal) {
    const ClipInfo& one = *s.one;
    const ClipInfo& two = *s.two;
    const JoinPlan& plan = *s.plan;
    CopySource a, b;
    const std::optional<CopyPlan> decided = DecideCopy(s, *work.clock, &a, &b, refusal);
    if (!decided) return false;
    const CopyPlan& copy = *decided;
    const auto n = static_cast<int32_t>(plan.transition_frames);

    TemporaryFolder parts(s.options->output);
    SoundPieces sound(s, parts);
    // TWO in ONE's timescale, remuxed while the middle is encoded.
    const bool matroska = a.container == "matroska,webm";
    const std::string twoPart = copy.convert_two ? parts.FilePath(matroska ? "two.mkv" : "two.mp4") : two.path;
    std::optional<ChildProcess> remux;
    if (copy.convert_two) {
        ChildOptions options;
        options.install_hint = kFfmpegInstallHint;
        remux.emplace(RemuxArguments(s.ffmpeg, FfmpegPath(two.path), matroska ? "matroska" : "mp4", copy.timescale,
                                     FfmpegPath(twoPart)),
                      options);
    }
    const std::string middle = parts.FilePath("middle.mp4");
    const EncodeJob job = MiddleJob(s, a, copy.x264_params, middle);
    {
        ClipDecoder first(s.ffmpeg, one, s.target, plan.one_frames - copy.one_cut, s.timeout, copy.one_seek);
        ClipDecoder second(s.ffmpeg, two, s.target, copy.two_cut, s.timeout);
        // The packets were counted, so a decoder running dry is a fault, not a short clip.
        first.LimitShortfall(0, plan.rate.value());
        second.LimitShortfall(0, plan.rate.value());
        VideoEncoder encoder(
            s.ffmpeg, middle, plan.width, plan.height,
            [&](const std::string& output) { return EncoderArguments(s.ffmpeg, job, output); }, s.timeout);
        ProgressBar bar("joining", static_cast<int32_t>(copy.middle_frames), s.options->common.quiet,
                        s.options->common.progress);
        work.bar = &bar;
        work.done = 0;
        StreamJoinFrames(work, first, second, encoder, plan.one_frames - n - copy.one_cut, n, copy.two_cut - n);
        bar.Finish();
        encoder.Finish();
        work.clock->Charge(&work.clock->encode);
    }
    // The middle's own reorder delay, which its encoder chose.
    ClipInfo encoded;
    encoded.path = middle;
    CopySource m = ProbeCopySource(s.ffprobe, encoded, s.timeout);
    ReadPackets(s.ffprobe, encoded, s.timeout, &m);
    work.clock->Charge(&work.clock->probe);
    std::vector<PartDelay> delays;
    if (copy.copies_one()) delays.push_back({copy.one_cut + copy.one_hidden, copy.one_delay});
    delays.push_back({copy.middle_frames, DelayAt(m.index, 0)});
    if (copy.two_cut < plan.two_frames) delays.push_back({plan.two_frames - copy.two_cut, copy.two_delay});
    const std::string shift = DecodeTimeShift(delays);
    if (remux) {
        bool stalled = false;
        const ChildExit exit = remux->Wait(s.timeout, &stalled, twoPart);
        if (stalled || !exit.ok())
            throw Failure(s.ffmpeg + ": failed while remuxing " + two.path + " (" +
                          (stalled ? std::string("no progress") : ExitDetail(exit, remux->LastErrorLine())) + ")");
    }

    std::string list = "ffconcat version 1.0\n";
    auto entry = [&](const std::string& path, const std::string& lines) { list += ConcatFile(path) + lines; };
    if (copy.copies_one())
        entry(one.path, "inpoint " + Microseconds(copy.one_in, true) + "\noutpoint " + Microseconds(copy.one_out) +
                            "\nduration " + Seconds(copy.one_cut, plan.rate) + "\n");
    entry(middle, "duration " + Seconds(copy.middle_frames, plan.rate) + "\n");
    if (copy.two_cut < plan.two_frames)
        entry(twoPart, "inpoint " + Microseconds(copy.two_in, true) + "\nduration " +
                            Seconds(plan.two_frames - copy.two_cut, plan.rate) + "\n");
    parts.WriteFile("parts.ffconcat", list.data(), list.size());
    const std::string listInput = FfmpegPath(parts.FilePath("parts.ffconcat"));

    const std::string soundList = sound.Finish();
    work.clock->Charge(&work.clock->sound);
    EncodeJob whole = s.job;
    whole.timescale = copy.timescale;
    whole.grid_timescale = copy.grid_timescale;
    whole.rotate_tag = RotateTag(a.rotation);
    // No packet may decode after it shows, the middle's included.
    if (copy.retimed()) whole.grid_delay = std::max(copy.reorder_depth, ReorderDepth(m.index));
    VideoEncoder splice(
        s.ffmpeg, s.options->output, plan.width, plan.height,
        [&](const std::string& output) { return SpliceArguments(s.ffmpeg, whole, listInput, soundList, output, shift); },
        s.timeout);
    splice.ExpectFrames(plan.total_frames() + copy.one_hidden);
    SpliceExpectation expected;
    expected.rate = plan.rate;
    expected.frames = plan.total_frames();
    // A trimmed ONE's first shown frame follows its hidden key frame.
    expected.key_frames = {copy.one_cut};
    if (copy.one_hidden == 0) expected.key_frames.push_back(0);
    if (copy.two_cut < plan.two_frames) expected.key_frames.push_back(plan.one_frames - n + copy.two_cut);
    expected.sound = !soundList.empty();
    if (expected.sound)
        expected.sound_samples = s.job.sound->one_samples + s.job.sound->two_samples - s.job.sound->fade_samples;
    expected.sample_rate = kAudioRate;
    splice.CheckWith([&](const std::string& staged) {
        const std::string fault =
            SpliceFault(ReadSplicedClip(s.ffprobe, staged, s.options->output, s.timeout), expected);
        if (!fault.empty()) throw Failure(fault);
    });
    splice.Finish();
    work.clock->Charge(&work.clock->encode);
    return true;
}

}  // namespace

std::string CopyPlanText(const JoinSetting& s, StageClock& clock) {
    std::string refusal;
    std::optional<CopyPlan> copy;
    CopySource a, b;
    try {
        copy = DecideCopy(s, clock, &a, &b, &refusal);
    } catch (const Failure& failure) {
        refusal = std::string("copying failed (") + failure.what() + ")";
    }
    if (copy) return DescribeCopy(*copy, *s.plan);
    const int64_t total = s.plan->total_frames();
    return "frames 0-" + std::to_string(total - 1) + ": encoded, every frame (" + refusal + ")\n";
}

bool CopyJoin(const JoinSetting& s, FrameWork& work, std::string* refusal) {
    // Whatever goes wrong on the way (a probe, a decoder, the splice or
    // its check), the temporaries are gone and the full encode can still
    // make the clip: it reports the fault again if ffmpeg itself is at fault.
    try {
        return CopyJoinOrRefuse(s, work, refusal);
    } catch (const Failure& failure) {
        *refusal = std::string("copying failed (") + failure.what() + ")";
        return false;
    }
}

}  // namespace quadroll_cli
