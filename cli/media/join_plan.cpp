#include "cli/media/join_plan.h"

#include <algorithm>
#include <cmath>

#include "cli/plumbing/cli_error.h"
#include "cli/pictures/image_file.h"
#include "cli/plumbing/number_text.h"

namespace quadroll_cli {

namespace {

std::string Seconds(double s) { return FormatNumber(s) + " s"; }

// Frames a clip gives at the output's rate. Its header's length must agree
// with the frames counted in the file, at the clip's own rate.
int64_t ClipFrames(const ClipInfo& clip, const JoinRequest& request, double fps, std::vector<std::string>* warnings) {
    double seconds = clip.still ? request.still_seconds : clip.duration;
    if (seconds < 0) throw Failure(clip.path + ": its length is unknown (ffprobe reports none)");
    if (clip.still || !clip.rate.known()) return std::llround(seconds * fps);
    const double own = clip.rate.value();
    const auto said = static_cast<int64_t>(std::llround(seconds * own));
    auto shortOf = [&](double held) {
        return said - static_cast<int64_t>(std::llround(held * own)) > ShortfallAllowed(said, own);
    };
    // At a varying rate the frames counted fall short of the length by the
    // frames dropped, which says nothing of a cut: where the last frame
    // ends does. Frames that end where the header says, however few, come
    // at a varying rate (a Matroska capture states no average of its own).
    const bool counted = clip.packets >= 0;
    const bool endsInTime = clip.held_seconds >= 0 && !shortOf(clip.held_seconds);
    Rate average = clip.average_rate;
    if (!average.known() && counted && endsInTime && shortOf(static_cast<double>(clip.packets) / own) &&
        clip.held_seconds > 0)
        average = Rate{clip.packets * 1000, std::max<int64_t>(1, std::llround(clip.held_seconds * 1000))};
    std::string what;
    double held = seconds;
    if (average.known()) {
        warnings->push_back(clip.path + ": its frames come at a varying rate (" + FormatNumber(average.value()) +
                            " fps on average); conformed to its nominal " + clip.rate.Text() + " fps");
        if (clip.held_seconds >= 0 && !endsInTime) {
            held = clip.held_seconds;
            what = clip.path + ": its last frame ends at " + Seconds(held) + " but its header says " + Seconds(seconds);
        }
    } else if (counted && shortOf(static_cast<double>(clip.packets) / own)) {
        held = static_cast<double>(clip.packets) / own;
        what = clip.path + ": holds " + std::to_string(clip.packets) + " frames (" + Seconds(held) +
               ") but its header says " + Seconds(seconds) + " (" + std::to_string(said) + " frames)";
    }
    if (!what.empty()) {
        if (!request.allow_short) throw Failure(what + "; it may be cut short, or --allow-short uses what it holds");
        warnings->push_back(what + "; using " + Seconds(held));
        seconds = held;
    }
    return std::llround(seconds * fps);
}

// The layouts a joined clip keeps as they are; everything else is folded to stereo.
std::string KeptLayout(const std::string& layout) {
    if (layout == "5.1(side)") return "5.1";
    if (layout == "mono" || layout == "stereo" || layout == "5.1") return layout;
    return "stereo";
}

// Samples by which a clip's sound starts after its picture.
int64_t AudioOffset(const ClipInfo& clip) {
    if (clip.still) return 0;
    return std::llround((clip.audio_start - clip.video_start) * kAudioRate);
}

}  // namespace

int64_t ShortfallAllowed(int64_t planned, double fps) {
    return std::max<int64_t>(std::llround(fps), static_cast<int64_t>(static_cast<double>(planned) * 0.02));
}

int64_t JoinPlan::Samples(int64_t frames) const {
    // frames * den / num seconds; exact in 128 bits, rounded to the nearest sample.
    __int128 scaled = static_cast<__int128>(frames) * kAudioRate * rate.den;
    return static_cast<int64_t>((2 * scaled + rate.num) / (2 * static_cast<__int128>(rate.num)));
}

JoinPlan PlanJoin(const ClipInfo& one, const ClipInfo& two, const JoinRequest& request) {
    JoinPlan plan;
    if (request.fps) {
        plan.rate = *request.fps;
    } else if (one.still) {
        plan.rate = Rate{static_cast<int64_t>(kDefaultJoinFps), 1};
    } else {
        plan.rate = one.rate;
        if (!plan.rate.known())
            throw UsageError(one.path + ": its frame rate is unknown; give the output's with --fps");
        if (plan.rate.value() > kMaxJoinFps || plan.rate.value() < 1.0)
            throw UsageError(one.path + ": its frame rate " + plan.rate.Text() +
                             " fps cannot be matched (1 to 240 fps); give the output's with --fps");
    }
    const double fps = plan.rate.value();

    Size size{one.width, one.height};
    if (request.keep_sar) {
        plan.sar = one.sar;
    } else if (!one.sar.square()) {
        // ONE's display shape at its height, in square pixels.
        const int64_t wide = (int64_t{one.width} * one.sar.num * 2 + one.sar.den) / (2 * one.sar.den);
        size.width = static_cast<int32_t>(std::clamp<int64_t>(wide, 1, INT32_MAX));
    }
    if (request.size) size = *request.size;
    CheckPictureSize(request.size ? "--size" : one.path, size.width, size.height);
    CheckPictureSize(two.path, two.width, two.height);
    plan.width = size.width;
    plan.height = size.height;

    plan.transition_frames = std::llround(request.duration * fps);
    if (plan.transition_frames < 2)
        throw UsageError("--duration " + Seconds(request.duration) + ": less than two frames at " +
                         plan.rate.Text() + " fps");
    plan.one_frames = ClipFrames(one, request, fps, &plan.warnings);
    plan.two_frames = ClipFrames(two, request, fps, &plan.warnings);
    for (const auto& [clip, frames] : {std::pair{&one, plan.one_frames}, std::pair{&two, plan.two_frames}})
        if (frames < plan.transition_frames)
            throw UsageError(clip->path + ": " + Seconds(static_cast<double>(frames) / fps) +
                             " is shorter than the " + Seconds(request.duration) + " transition");
    if (request.keep_fields && !one.still) plan.scan = one.scan;
    plan.one_audio = request.audio && one.has_audio;
    plan.two_audio = request.audio && two.has_audio;
    plan.one_layout = one.channel_layout;
    plan.two_layout = two.channel_layout;
    if (plan.audio()) {
        const std::string a = KeptLayout(one.channel_layout), b = KeptLayout(two.channel_layout);
        plan.channel_layout = !plan.two_audio ? a : !plan.one_audio ? b : a == b ? a : "stereo";
    }
    plan.one_audio_offset = AudioOffset(one);
    plan.two_audio_offset = AudioOffset(two);
    return plan;
}

}  // namespace quadroll_cli
