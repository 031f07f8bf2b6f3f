#include "cli/media/clip_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include "cli/media/probe_report.h"
#include "cli/pictures/exif_orientation.h"
#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/path_argument.h"
#include "cli/plumbing/program_lookup.h"
#include "cli/media/ffmpeg_arguments.h"

namespace quadroll_cli {

namespace {

using Fields = std::map<std::string, std::string>;

bool ParseNumber(const std::string& text, double* value) {
    if (text.empty() || text == "N/A") return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Matroska keeps a stream's length only as a tag, "HH:MM:SS.fraction".
bool ParseClock(const std::string& text, double* seconds) {
    int h = 0, m = 0;
    double s = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%lf", &h, &m, &s) != 3 || h < 0 || m < 0 || !(s >= 0 && s < 1e9)) return false;
    *seconds = h * 3600.0 + m * 60.0 + s;
    return true;
}

bool IsStillFormat(const std::string& format) {
    const std::string pipe = "_pipe";
    return format == "image2" ||
           (format.size() > pipe.size() && format.compare(format.size() - pipe.size(), pipe.size(), pipe) == 0);
}

}  // namespace

std::string Rate::Text() const {
    if (den == 1) return std::to_string(num);
    return std::to_string(num) + "/" + std::to_string(den);
}

std::string PixelAspect::Text() const { return std::to_string(num) + "/" + std::to_string(den); }

PixelAspect ParsePixelAspect(const std::string& text) {
    long long num = 0, den = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%lld:%lld%c", &num, &den, &tail) != 2 || num <= 0 || den <= 0 ||
        num > 1000000 || den > 1000000)
        return PixelAspect{};
    const long long g = std::gcd(num, den);
    return PixelAspect{num / g, den / g};
}

Rate ParseRate(const std::string& text) {
    Rate rate;
    size_t slash = text.find('/');
    if (slash != std::string::npos) {
        char* end = nullptr;
        long long num = std::strtoll(text.c_str(), &end, 10);
        if (end != text.c_str() + slash) return Rate{};
        const char* den_text = text.c_str() + slash + 1;
        long long den = std::strtoll(den_text, &end, 10);
        if (end == den_text || *end != '\0' || num <= 0 || den <= 0) return Rate{};
        return Rate{num, den};
    }
    double v = 0;
    if (!ParseNumber(text, &v) || v <= 0 || v > 1e6) return Rate{};
    // Decimal rates such as 29.97 are kept to a thousandth of a frame.
    rate.num = std::llround(v * 1000);
    rate.den = 1000;
    for (int64_t d : {2, 2, 2, 5, 5, 5})
        if (rate.num % d == 0 && rate.den % d == 0) rate.num /= d, rate.den /= d;
    return rate;
}

std::string FfprobeFor(const std::string& ffmpeg) {
    std::string ffprobe = SiblingProgram(ffmpeg, "ffprobe");
    return ProgramExists(ffprobe) ? ffprobe : "ffprobe";
}

std::vector<std::string> InputOptions(const ClipInfo& clip) {
    if (clip.image2) return {"-f", "image2", "-pattern_type", "none"};
    return {};
}

ClipInfo ParseProbe(const std::string& path, const std::string& output) {
    const std::vector<ProbeSection> report = ReadProbeReport(output);
    // Side data sits inside its stream; the first value of a key wins.
    const std::vector<Fields> streams = SectionFields(report, "STREAM");
    const std::vector<Fields> formats = SectionFields(report, "FORMAT");
    const Fields format = formats.empty() ? Fields() : formats.front();

    ClipInfo clip;
    clip.path = path;
    auto field = [&](const Fields& f, const char* key) {
        auto it = f.find(key);
        return it == f.end() ? std::string() : it->second;
    };
    const Fields* video = nullptr;
    const Fields* audio = nullptr;
    for (const Fields& s : streams) {
        auto type = s.find("codec_type");
        if (type == s.end()) continue;
        if (type->second == "video" && video == nullptr) video = &s;
        if (type->second == "audio" && audio == nullptr) audio = &s;
    }
    clip.has_audio = audio != nullptr;
    if (audio != nullptr) {
        clip.channel_layout = field(*audio, "channel_layout");
        if (clip.channel_layout.empty() || clip.channel_layout == "unknown")
            clip.channel_layout = field(*audio, "channels") + " channels";
    }
    if (video == nullptr) throw Failure(path + ": has no video stream");

    // A value ffprobe gave but that reads as no number of the kind asked
    // for names the file and the field.
    auto unreadable = [&](const std::string& what, const std::string& text) {
        return Failure(path + ": ffprobe gave an unreadable " + what + " '" + text.substr(0, 40) + "'");
    };
    auto number = [&](const Fields& f, const char* key, const std::string& what, double low, double high,
                      double* value) {
        const std::string text = field(f, key);
        if (text.empty() || text == "N/A") return false;
        if (!ParseNumber(text, value) || *value < low || *value > high) throw unreadable(what, text);
        return true;
    };
    double w = 0, h = 0;
    if (!number(*video, "width", "width", 0, 1e9, &w) || !number(*video, "height", "height", 0, 1e9, &h) || w < 1 ||
        h < 1)
        throw Failure(path + ": its video has no picture size");
    clip.width = static_cast<int32_t>(w);
    clip.height = static_cast<int32_t>(h);
    clip.codec = field(*video, "codec_name");
    clip.sar = ParsePixelAspect(field(*video, "sample_aspect_ratio"));
    double rotation = 0;
    if (ParseNumber(field(*video, "rotation"), &rotation) && std::fabs(rotation) < 1e6 &&
        std::lround(std::fabs(rotation)) % 180 == 90) {
        std::swap(clip.width, clip.height);
        std::swap(clip.sar.num, clip.sar.den);
    }
    // ffprobe's field_order names the field coded first, then the one shown
    // first: "tt" and "bt" show the top field first, "bb" and "tb" the bottom.
    const std::string order = field(*video, "field_order");
    if (order == "tt" || order == "bt") clip.scan = Scan::kTopFirst;
    else if (order == "bb" || order == "tb") clip.scan = Scan::kBottomFirst;

    clip.colour = ColourTags{field(*video, "color_space"), field(*video, "color_primaries"),
                             field(*video, "color_transfer"), field(*video, "color_range")};
    double packets = -1;
    if (number(*video, "nb_read_packets", "frame count", 0, 9e15, &packets)) clip.packets = std::llround(packets);
    const std::string format_name = field(format, "format_name");
    clip.image2 = format_name == "image2";
    clip.still = IsStillFormat(format_name) || clip.packets == 1;
    if (clip.still) return clip;

    for (const char* key : {"avg_frame_rate", "r_frame_rate"}) {
        const std::string text = field(*video, key);
        clip.rate = ParseRate(text);
        if (clip.rate.known()) break;
        if (!text.empty() && text != "N/A" && text != "0/0" && text != "0/1") throw unreadable("frame rate", text);
    }
    // Frames at a varying rate average less than the nominal rate, and the
    // average would play them too slow and choppy: the nominal one is kept.
    // Twice the average is a field rate (a progressive stream timed in
    // fields), and beyond the highest rate a join writes, a grid of ticks.
    const Rate nominal = ParseRate(field(*video, "r_frame_rate"));
    if (clip.scan == Scan::kProgressive && clip.rate.known() && nominal.known() && nominal.value() <= 240.0) {
        const double average = clip.rate.value(), named = nominal.value();
        if (average < named * 0.999 && std::fabs(named - 2 * average) > named * 0.001) {
            clip.average_rate = clip.rate;
            clip.rate = nominal;
        } else if (std::fabs(average - named) <= named * 0.001) {
            // Times rounded to the millisecond (a Matroska remux) put the
            // average a hair off the rate the clip was made at: 64000/2133
            // for 30.
            clip.rate = nominal;
        }
    }
    double start = 0;
    if (number(*video, "start_time", "start time", -kMaxClipSeconds, kMaxClipSeconds, &start)) clip.video_start = start;
    if (audio != nullptr && number(*audio, "start_time", "start time", -kMaxClipSeconds, kMaxClipSeconds, &start))
        clip.audio_start = start;
    double seconds = 0;
    const std::string tag = field(*video, "TAG:DURATION");
    if (number(*video, "duration", "duration", 0, kMaxClipSeconds, &seconds)) {
        clip.duration = seconds;
    } else {
        // Matroska's length tag and a container's length run to the end of
        // the clip from time 0: a picture that starts later lasts that much less.
        if (!tag.empty()) {
            if (!ParseClock(tag, &seconds) || seconds > kMaxClipSeconds) throw unreadable("duration", tag);
        } else if (!number(format, "duration", "duration", 0, kMaxClipSeconds, &seconds)) {
            return clip;
        }
        clip.duration = std::max(0.0, seconds - std::max(0.0, clip.video_start));
    }
    return clip;
}

std::optional<double> VideoEnd(const std::string& report, const Rate& rate) {
    std::optional<double> end;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        double at = 0, length = 0;
        if (!ParseNumber(line.substr(0, comma), &at)) continue;
        // A packet of no stated length lasts a frame.
        if (comma == std::string::npos || !ParseNumber(line.substr(comma + 1), &length) || length <= 0)
            length = rate.known() ? 1.0 / rate.value() : 0.0;
        end = std::max(end.value_or(at + length), at + length);
    }
    return end;
}

ClipInfo ProbeClip(const std::string& ffprobe, const std::string& path, std::chrono::milliseconds timeout) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw Failure(path + ": is a folder, not a clip");
    if (!std::filesystem::exists(path, ec)) throw Failure(path + ": no such file");

    ChildOptions options;
    options.install_hint = kFfmpegInstallHint;
    const std::string input = FfmpegPath(path);
    ChildReport probe = RunToEnd(ProbeArguments(ffprobe, input), options, size_t{1} << 20, timeout);
    if (probe.timed_out)
        throw EnvironmentFailure(path + ": " + ffprobe + " did not finish reading it (no progress for " +
                                 std::to_string(timeout.count() / 1000) + " s, --ffmpeg-timeout)");
    if (!probe.exit.ok()) {
        // ffprobe names the input first: "file:NAME: Invalid data found ...".
        std::string reason = probe.last_error_line;
        if (reason.compare(0, input.size() + 2, input + ": ") == 0) reason.erase(0, input.size() + 2);
        ThrowChildFailure(path + ": ffmpeg cannot read it (" +
                              (reason.empty() ? ffprobe + " " + probe.exit.Describe() : reason) + ")",
                          probe.exit, probe.last_error_line);
    }
    ClipInfo clip = ParseProbe(path, probe.out);
    if (clip.still && clip.codec == "mjpeg") {
        // The Exif block sits before the first scan, within its first
        // segments (each at most 64 KB).
        std::ifstream file(path, std::ios::binary);
        std::vector<char> head(size_t{1} << 18);
        file.read(head.data(), static_cast<std::streamsize>(head.size()));
        clip.orientation =
            JpegOrientation(reinterpret_cast<const uint8_t*>(head.data()), static_cast<size_t>(file.gcount()));
        if (clip.orientation >= 5) {
            std::swap(clip.width, clip.height);
            std::swap(clip.sar.num, clip.sar.den);
        }
    }
    if (clip.still || clip.duration < 0 || !clip.rate.known() || clip.packets < 0) return clip;
    const int64_t said = std::llround(clip.duration * clip.rate.value());
    if (!clip.average_rate.known() && said - clip.packets <= 1) return clip;
    // About 20 bytes a packet: 64 MB hold days of frames.
    ChildReport times = RunToEnd(VideoEndArguments(ffprobe, input), options, size_t{64} << 20, timeout);
    if (times.timed_out || !times.exit.ok()) return clip;  // the count stands
    if (const std::optional<double> end = VideoEnd(times.out, clip.rate))
        clip.held_seconds = std::max(0.0, *end - clip.video_start);
    return clip;
}

}  // namespace quadroll_cli
