#include "cli/media/copy/copy_plan.h"

#include <algorithm>
#include <cmath>

#include "cli/media/copy/decode_delay.h"
#include "cli/media/copy/middle_settings.h"

namespace quadroll_cli {

namespace {

CopyDecision No(const std::string& why) { return CopyDecision{std::nullopt, why}; }

std::string ScanName(Scan scan) {
    return scan == Scan::kProgressive ? "progressive" : scan == Scan::kTopFirst ? "top field first" : "bottom field first";
}

std::string SizeText(int64_t w, int64_t h) { return std::to_string(w) + "x" + std::to_string(h); }

std::string TagsText(const ColourTags& t) {
    auto name = [](const std::string& s) { return s.empty() ? std::string("unknown") : s; };
    return name(t.space) + "/" + name(t.primaries) + "/" + name(t.transfer) + "/" + name(t.range);
}

// What each clip must have for its packets to be copied.
std::string Unfit(const char* who, const ClipInfo& clip, const CopySource& s) {
    const std::string name = who;
    if (clip.still) return name + " is a still picture";
    // Matroska's millisecond times are re-timed to the rate's grid when
    // they are near it (NearRate), as those of an MP4 remuxed from one.
    if (s.container.rfind("mov,mp4", 0) != 0 && s.container != "matroska,webm")
        return name + " is not an MP4, QuickTime or Matroska file (" + (s.container.empty() ? "unknown" : s.container) +
               "), and only those are copied";
    if (s.codec != "h264") return name + " is " + (s.codec.empty() ? "of an unknown codec" : s.codec) + ", and only H.264 is copied";
    if (s.pixel_format != "yuv420p" && s.pixel_format != "yuvj420p")
        return name + "'s pixels are " + s.pixel_format + ", and only yuv420p is copied";
    if (std::fmod(s.rotation, 90.0) != 0.0)
        return name + " is shown turned by " + std::to_string(std::lround(s.rotation)) + " degrees, not by quarter turns";
    // The splice matches a file's streams by their place: the video must be the first.
    if (s.video_index != 0)
        return name + "'s video is not its first stream (it is stream " + std::to_string(s.video_index) +
               "), and the splice takes streams by place";
    // The parts are spliced in one time base (ffmpeg's concat demuxer does
    // not convert between them), which the re-encoded part is written in.
    if (!s.index.time_base.known() || s.index.time_base.num != 1)
        return name + "'s video has no whole-numbered timescale (" + s.index.time_base.Text() + ")";
    if (!s.parameter_sets) return name + "'s parameter sets cannot be read";
    return {};
}

}  // namespace

std::string HeaderRefusal(const ClipInfo& one, const CopySource& a, const ClipInfo& two, const CopySource& b,
                          const JoinPlan& plan, const EncodeChoice& choice) {
    if (choice.lossless) return "--lossless encodes every frame";
    if (choice.format->codec != VideoCodec::kH264) return choice.format->extension + " holds no H.264";
    for (auto [who, clip, source] : {std::tuple{"ONE", &one, &a}, std::tuple{"TWO", &two, &b}}) {
        const std::string why = Unfit(who, *clip, *source);
        if (!why.empty()) return why;
    }
    auto differs = [](const char* what, const std::string& x, const std::string& y) {
        return std::string("TWO's ") + what + " is not ONE's (" + y + " against " + x + ")";
    };
    // A turn is stated once for the whole track, and Matroska states none.
    if (a.rotation != b.rotation)
        return differs("turn", std::to_string(std::lround(a.rotation)) + " degrees",
                       std::to_string(std::lround(b.rotation)) + " degrees");
    if (a.rotation != 0 && choice.format->muxer == "matroska")
        return "ONE is shown turned, and a Matroska file cannot say so";
    if (a.pixel_format != b.pixel_format) return differs("pixel format", a.pixel_format, b.pixel_format);
    if (one.width != two.width || one.height != two.height)
        return differs("size", SizeText(one.width, one.height), SizeText(two.width, two.height));
    // An unstated pixel shape is a square one to players, as to ffprobe's sar.
    if (one.sar != two.sar)
        return differs("pixel shape", one.sar.Text(), two.sar.Text());
    if (one.scan != two.scan) return differs("scan", ScanName(one.scan), ScanName(two.scan));
    // Tags that mean the same count the same ("unknown" range is limited;
    // an untagged matrix is what players take by the size). Profile, level
    // and parameter sets may differ: each part brings its own sets.
    const ColourTags x = StatedTags(one.colour), y = StatedTags(two.colour);
    auto agree = [](const std::string& p, const std::string& q) { return p == q || p.empty() || q.empty(); };
    if (ClipMatrix(one.colour, one.width, one.height) != ClipMatrix(two.colour, two.width, two.height) ||
        FullRange(one.colour) != FullRange(two.colour) || !agree(x.primaries, y.primaries) ||
        !agree(x.transfer, y.transfer))
        return differs("colour", TagsText(one.colour), TagsText(two.colour));
    if (one.rate.num * two.rate.den != two.rate.num * one.rate.den)
        return differs("frame rate", one.rate.Text(), two.rate.Text());

    if (plan.width != one.width || plan.height != one.height || plan.sar != one.sar)
        return "the output's size or pixel shape is not ONE's (" + SizeText(plan.width, plan.height) + " against " +
               SizeText(one.width, one.height) + "; --size, or --keep-sar for non-square pixels)";
    if (plan.scan != one.scan) return "the output is " + ScanName(plan.scan) + " and ONE is " + ScanName(one.scan);
    if (plan.rate.num * one.rate.den != one.rate.num * plan.rate.den)
        return "the output's frame rate " + plan.rate.Text() + " is not ONE's " + one.rate.Text();
    return {};
}

CopyDecision PlanCopy(const ClipInfo& one, const CopySource& a, const ClipInfo& two, const CopySource& b,
                      const JoinPlan& plan, const EncodeChoice& choice) {
    const std::string header = HeaderRefusal(one, a, two, b, plan, choice);
    if (!header.empty()) return No(header);
    bool retime = false;
    for (auto [who, clip, source, frames] :
         {std::tuple{"ONE", &one, &a, plan.one_frames}, std::tuple{"TWO", &two, &b, plan.two_frames}}) {
        const std::string name = who;
        const int64_t shown = VisibleFrames(source->index);
        if (shown != frames)
            return No(name + " holds " + std::to_string(shown) + " frames, not the " + std::to_string(frames) +
                      " its length gives");
        if (!source->index.packets.front().key) return No(name + " does not start with a key frame");
        // ffmpeg's concat demuxer starts a part that an edit list trims at
        // the wrong time (a fraction of a frame off, with pictures from
        // before its cut), so only ONE, copied from its start, may be trimmed.
        if (source == &b && VisibleFrames(b.index) != static_cast<int64_t>(b.index.packets.size()))
            return No("TWO's first pictures are hidden by its edit list (a trim by stream copy), and a part "
                      "cut from such a file is not started at its time");
        if (ConstantRate(source->index, plan.rate)) continue;
        if (!NearRate(source->index, plan.rate))
            return No(name + "'s frames are not evenly spaced at " + plan.rate.Text() + " fps");
        retime = true;
    }

    // A frame of no whole number of ticks (30 fps in milliseconds) is
    // re-timed as well, so that the output's frames are evenly spaced to the tick.
    const Rate tb = a.index.time_base;
    if ((static_cast<__int128>(plan.rate.den) * tb.den) % (static_cast<__int128>(plan.rate.num) * tb.num) != 0)
        retime = true;

    // The parts are spliced in ONE's time base (ffmpeg's concat demuxer
    // does not convert between them): TWO's, when another, is remuxed into
    // it first, which only times that are whole ticks of ONE's survive.
    const int64_t oneTicks = a.index.time_base.den, twoTicks = b.index.time_base.den;
    const bool convert = oneTicks != twoTicks;
    auto whole = [&](int64_t t) { return t == kUnknownTime || (static_cast<__int128>(t) * oneTicks) % twoTicks == 0; };
    if (convert && !std::all_of(b.index.packets.begin(), b.index.packets.end(),
                                [&](const Packet& p) { return whole(p.pts) && whole(p.dts); }))
        return No("TWO's timestamps count in 1/" + std::to_string(twoTicks) + " s and ONE's in 1/" +
                  std::to_string(oneTicks) + " s, and TWO's are not whole ticks of ONE's, which the parts are spliced in");

    const int64_t n = plan.transition_frames;
    const std::optional<Cut> first = CutAtOrBefore(a.index, plan.one_frames - n);
    const std::optional<Cut> second = CutAtOrAfter(b.index, n);
    const bool copyOne = first && first->frame > 0;
    if (!copyOne && !second)
        return No("neither ONE before the transition nor TWO after it has an IDR frame starting a closed GOP");

    CopyPlan copy;
    copy.one_cut = copyOne ? first->frame : 0;
    copy.two_cut = second ? second->frame : plan.two_frames;
    copy.middle_frames = (plan.one_frames - copy.one_cut) + (copy.two_cut - n);
    // Where the shown frames start: the pictures an edit list hides before
    // them (a trim by stream copy) still come, before the part's start,
    // and the output's own edit list hides them again.
    auto minPts = [](const PacketIndex& index) {
        int64_t m = INT64_MAX;
        for (const Packet& p : index.packets)
            if (!p.discard) m = std::min(m, p.pts);
        return m;
    };
    const auto hidden = static_cast<int64_t>(a.index.packets.size()) - VisibleFrames(a.index);
    if (copyOne) copy.one_hidden = hidden;
    if (retime && hidden > 0 && copyOne)
        return No("ONE's times are off its rate's grid and its first pictures are hidden (a trim), which are not re-timed together");
    copy.one_in = Seconds(a.index, minPts(a.index));
    if (copyOne) {
        copy.one_out = Seconds(a.index, first->previous_dts) + (Seconds(a.index, first->dts) - Seconds(a.index, first->previous_dts)) / 2;
        // A hair before the cut: -ss keeps frames at or after it and finds the key frame at or before it.
        copy.one_seek = Seconds(a.index, first->pts) - a.file_start - 1e-6;
    } else {
        copy.one_seek = -1;
    }
    if (second) copy.two_in = Seconds(b.index, second->pts);
    copy.one_delay = DelayAt(a.index, 0);
    if (second) {
        copy.two_delay = DelayAt(b.index, static_cast<size_t>(second->packet));
        // In ONE's ticks, as the splice counts.
        if (copy.two_delay > 0) copy.two_delay = static_cast<int64_t>(static_cast<__int128>(copy.two_delay) * oneTicks / twoTicks);
        copy.convert_two = convert;
    }
    copy.x264_params = MiddleX264Params(a, b, one.scan, plan.rate);
    copy.timescale = a.index.time_base.den;
    // Matroska keeps milliseconds whatever the parts' times: its muxer rounds them there itself.
    if (retime && choice.format->muxer != "matroska") {
        copy.grid_timescale = GridTimescale(plan.rate);
        if (copy.grid_timescale == 0) return No("the frame rate " + plan.rate.Text() + " has no timescale to re-time to");
        copy.reorder_depth = std::max(ReorderDepth(a.index), ReorderDepth(b.index));
    }
    return CopyDecision{copy, {}};
}

long RotateTag(double rotation) { return ((std::lround(rotation) % 360) + 360) % 360; }

std::string TurnBackFilter(double rotation) {
    switch (RotateTag(rotation)) {
        case 90: return "transpose=clock";
        case 180: return "hflip,vflip";
        case 270: return "transpose=cclock";
        default: return {};
    }
}

std::string DescribeCopy(const CopyPlan& copy, const JoinPlan& plan) {
    const int64_t n = plan.transition_frames;
    const int64_t rollStart = plan.one_frames - n;  // the roll's first frame in the output
    auto range = [](int64_t first, int64_t end) {
        return end - first == 1 ? "frame " + std::to_string(first)
                                : "frames " + std::to_string(first) + "-" + std::to_string(end - 1);
    };
    std::string text;
    if (copy.copies_one())
        text += range(0, copy.one_cut) + ": copied from ONE (its frames 0-" + std::to_string(copy.one_cut - 1) +
                ", up to its last IDR frame starting a closed GOP at or before the roll)\n";
    if (copy.one_cut < rollStart)
        text += range(copy.one_cut, rollStart) + ": encoded from ONE (its frames " + std::to_string(copy.one_cut) +
                "-" + std::to_string(rollStart - 1) + ", from its cut to the roll)\n";
    text += range(rollStart, rollStart + n) + ": encoded, the roll\n";
    const int64_t twoEnd = rollStart + copy.two_cut;  // TWO's frame k is output frame rollStart + k
    if (copy.two_cut > n)
        text += range(rollStart + n, twoEnd) + ": encoded from TWO (its frames " + std::to_string(n) + "-" +
                std::to_string(copy.two_cut - 1) +
                (copy.two_cut < plan.two_frames ? ", up to its first IDR frame starting a closed GOP after the roll)\n"
                                                : ", to its end: it has no IDR frame starting a closed GOP after the roll)\n");
    if (copy.two_cut < plan.two_frames)
        text += range(twoEnd, plan.total_frames()) + ": copied from TWO (its frames " + std::to_string(copy.two_cut) +
                "-" + std::to_string(plan.two_frames - 1) + ")\n";
    return text;
}

}  // namespace quadroll_cli
