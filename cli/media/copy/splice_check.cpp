#include "cli/media/copy/splice_check.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "cli/media/ffmpeg_arguments.h"
#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/path_argument.h"

namespace quadroll_cli {

namespace {

constexpr int64_t kAacFrameSamples = 1024;

std::string Seconds(double s) {
    std::ostringstream text;
    text.precision(6);
    text << s << " s";
    return text.str();
}

// The output's frame `k` (display order) among the shown packets: its index in decoding order.
std::vector<size_t> DisplayOrder(const PacketIndex& index) {
    std::vector<size_t> order;
    for (size_t i = 0; i < index.packets.size(); ++i)
        if (!index.packets[i].discard) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return index.packets[x].pts < index.packets[y].pts; });
    return order;
}

std::string Run(const std::vector<std::string>& args, const std::string& what, std::chrono::milliseconds timeout) {
    ChildOptions options;
    options.install_hint = kFfmpegInstallHint;
    ChildReport r = RunToEnd(args, options, size_t{64} << 20, timeout);
    if (r.timed_out || !r.exit.ok())
        throw Failure(what + ": " + args.front() + " could not read the spliced clip (" +
                      (r.timed_out ? std::string("no progress") : ExitDetail(r.exit, r.last_error_line)) + ")");
    return std::move(r.out);
}

bool ReadInteger(const std::string& text, int64_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    *value = v;
    return true;
}

// Whether the decoding times step by one frame, to the tick (a fractional
// step either way): an MP4 sample lasts until the next one's decoding time,
// so a squeezed step is a frame a player shows for a tick. A file that
// stores no decoding times (Matroska: ffprobe gives some as N/A, guesses
// the rest) is timed by its showing times alone.
bool EvenDecodingTimes(const PacketIndex& v, const Rate& rate) {
    for (const Packet& p : v.packets)
        if (p.dts == kUnknownTime) return true;
    const __int128 top = static_cast<__int128>(rate.den) * v.time_base.den;
    const __int128 bottom = static_cast<__int128>(rate.num) * v.time_base.num;
    if (bottom == 0 || v.packets.empty()) return false;
    const __int128 slack = top % bottom == 0 ? 0 : bottom;
    const __int128 first = static_cast<__int128>(v.packets.front().dts) * bottom;
    for (size_t i = 0; i < v.packets.size(); ++i) {
        const __int128 off = static_cast<__int128>(v.packets[i].dts) * bottom - first - static_cast<__int128>(i) * top;
        if (off > slack || off < -slack) return false;
    }
    return true;
}

}  // namespace

std::string SpliceFault(const SplicedClip& clip, const SpliceExpectation& e) {
    if (clip.video_streams != 1) return "the spliced clip has " + std::to_string(clip.video_streams) + " video tracks";
    const int sound = e.sound ? 1 : 0;
    if (clip.sound_streams != sound)
        return "the spliced clip has " + std::to_string(clip.sound_streams) + " sound tracks, not " +
               std::to_string(sound);
    const PacketIndex& v = clip.video;
    if (VisibleFrames(v) != e.frames)
        return "the spliced clip holds " + std::to_string(VisibleFrames(v)) + " frames, not " + std::to_string(e.frames);
    if (!ConstantRate(v, e.rate))
        return "the spliced clip's frames are not evenly spaced at " + e.rate.Text() + " fps";
    if (!EvenDecodingTimes(v, e.rate))
        return "the spliced clip's decoding times are not evenly spaced at " + e.rate.Text() + " fps";
    const std::vector<size_t> order = DisplayOrder(v);
    for (int64_t k : e.key_frames)
        if (k < 0 || k >= e.frames || !v.packets[order[static_cast<size_t>(k)]].key)
            return "the spliced clip's frame " + std::to_string(k) + ", where a part starts, is not a key frame";
    if (!e.sound) return {};
    if (clip.sound.empty() || !clip.sound_time_base.known()) return "the spliced clip's sound cannot be read";
    // Where the picture starts, and where the sound does once its priming
    // (a first packet before 0, which the file's edit list hides) is passed.
    const double videoStart = Seconds(v, v.packets[order.front()].pts);
    const double tick = clip.sound_time_base.value();  // seconds a tick
    auto at = [&](int64_t ticks) { return static_cast<double>(ticks) * tick; };
    const double frame = static_cast<double>(kAacFrameSamples) / static_cast<double>(e.sample_rate);
    double soundStart = at(clip.sound.front().pts);
    if (clip.sound.front().pts < 0) soundStart = std::min(0.0, at(clip.sound.front().pts + clip.sound.front().duration));
    if (soundStart < videoStart - frame || soundStart > videoStart + frame)
        return "the spliced clip's sound starts at " + Seconds(soundStart) + " and its picture at " +
               Seconds(videoStart);
    // One encoder's packets follow each other by exactly a frame; a tick
    // more or less at a joint is a gap or an overlap a player hears. In a
    // timescale that holds no whole frame (Matroska's milliseconds) each
    // packet starts within a tick of its place instead.
    const __int128 top = static_cast<__int128>(kAacFrameSamples) * clip.sound_time_base.den;
    const __int128 bottom = static_cast<__int128>(e.sample_rate) * clip.sound_time_base.num;
    const bool whole = bottom > 0 && top % bottom == 0;
    for (size_t i = 1; i < clip.sound.size(); ++i) {
        const SoundPacket &p = clip.sound[i], &before = clip.sound[i - 1];
        const __int128 off = static_cast<__int128>(p.pts - clip.sound.front().pts) * bottom - top * static_cast<__int128>(i);
        const bool right = whole ? before.duration * bottom == top && p.pts == before.pts + before.duration
                                 : off <= bottom && off >= -bottom;
        if (!right)
            return "the spliced clip's sound packet " + std::to_string(i) + " starts " +
                   std::to_string(p.pts - before.pts) + " ticks after the one before";
    }
    const SoundPacket& last = clip.sound.back();
    const double soundEnd = at(last.pts + last.duration);
    const double planned = static_cast<double>(e.sound_samples) / static_cast<double>(e.sample_rate);
    // From the picture's start when the sound's is before it: Matroska
    // cannot hide the priming frame, and moves both by it instead.
    const double lasts = soundEnd - std::max(soundStart, videoStart);
    if (lasts < planned - frame || lasts > planned + frame)
        return "the spliced clip's sound lasts " + Seconds(lasts) + ", not " + Seconds(planned);
    return {};
}

SplicedClip ReadSplicedClip(const std::string& ffprobe, const std::string& file, const std::string& what,
                            std::chrono::milliseconds timeout) {
    const std::string input = FfmpegPath(file);
    SplicedClip clip;
    {
        std::istringstream lines(
            Run(StreamListArguments(ffprobe, input), what, timeout));
        std::string line;
        bool firstSound = true;
        while (std::getline(lines, line)) {
            // A stream stating a turn ends its line in a comma (its side data's empty field).
            while (!line.empty() && line.back() == ',') line.pop_back();
            const size_t comma = line.find(',');
            const std::string type = line.substr(0, comma), base = comma == std::string::npos ? "" : line.substr(comma + 1);
            if (type == "video") ++clip.video_streams;
            if (type == "audio") {
                ++clip.sound_streams;
                if (firstSound) clip.sound_time_base = ParseRate(base), firstSound = false;
            }
            if (type == "video" && clip.video_streams == 1) clip.video.time_base = ParseRate(base);
        }
    }
    auto packets = ParsePacketList(Run(PacketListArguments(ffprobe, input), what, timeout));
    if (!packets) throw Failure(what + ": ffprobe gave an unreadable packet list of the spliced clip");
    clip.video.packets = std::move(*packets);
    if (clip.sound_streams > 0) {
        std::istringstream lines(Run(SoundPacketListArguments(ffprobe, input), what, timeout));
        std::string line;
        while (std::getline(lines, line)) {
            // A packet with side data (the priming's skip) ends in a comma and an empty line.
            while (!line.empty() && line.back() == ',') line.pop_back();
            if (line.empty()) continue;
            const size_t comma = line.find(',');
            SoundPacket p;
            if (comma == std::string::npos || !ReadInteger(line.substr(0, comma), &p.pts) ||
                !ReadInteger(line.substr(comma + 1), &p.duration))
                throw Failure(what + ": ffprobe gave an unreadable sound packet list of the spliced clip");
            clip.sound.push_back(p);
        }
    }
    return clip;
}

}  // namespace quadroll_cli
