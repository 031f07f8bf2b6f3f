#include "cli/media/copy/copy_source.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "cli/media/ffmpeg_arguments.h"
#include "cli/media/copy/h264_pictures.h"
#include "cli/media/copy/x264_settings.h"
#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/path_argument.h"

namespace quadroll_cli {

namespace {

// ffprobe's default writer: "[SECTION]" ... "[/SECTION]", key=value lines,
// and a value given as a hex dump on the lines after "key=".
using Section = std::map<std::string, std::string>;

std::map<std::string, Section> Sections(const std::string& report) {
    std::map<std::string, Section> sections;
    std::istringstream lines(report);
    std::string line, dumping;
    std::vector<std::string> open;  // sections nest: side data inside a stream
    while (std::getline(lines, line)) {
        if (!dumping.empty()) {
            if (line.size() > 9 && line[8] == ':') {
                sections[open.back()][dumping] += line + "\n";
                continue;
            }
            dumping.clear();
        }
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            if (line[1] != '/')
                open.push_back(line.substr(1, line.size() - 2));
            else if (!open.empty())
                open.pop_back();
            continue;
        }
        const size_t eq = line.find('=');
        if (open.empty() || eq == std::string::npos) continue;
        const std::string& current = open.back();
        const std::string key = line.substr(0, eq);
        // The first packet's dump is all that is kept of it.
        if (sections[current].count(key) != 0) continue;
        sections[current][key] = line.substr(eq + 1);
        if (eq + 1 == line.size() && (key == "data" || key == "extradata")) dumping = key;
    }
    return sections;
}

std::string Field(const std::map<std::string, Section>& sections, const char* section, const char* key) {
    auto s = sections.find(section);
    if (s == sections.end()) return {};
    auto f = s->second.find(key);
    return f == s->second.end() ? std::string() : f->second;
}

}  // namespace

CopySource ParseCopySource(const std::string& report, const std::string& packets) {
    const auto sections = Sections(report);
    CopySource source;
    source.container = Field(sections, "FORMAT", "format_name");
    source.codec = Field(sections, "STREAM", "codec_name");
    source.profile = Field(sections, "STREAM", "profile");
    source.pixel_format = Field(sections, "STREAM", "pix_fmt");
    source.level = std::atoi(Field(sections, "STREAM", "level").c_str());
    const std::string sar = Field(sections, "STREAM", "sample_aspect_ratio");
    if (!sar.empty() && sar != "N/A" && sar != "0:1") source.sample_aspect = sar;
    source.rotation = std::atof(Field(sections, "SIDE_DATA", "rotation").c_str());
    const std::string index = Field(sections, "STREAM", "index");
    if (!index.empty()) source.video_index = std::atoi(index.c_str());
    const std::vector<uint8_t> extradata = ParseHexDump(Field(sections, "STREAM", "extradata"));
    source.parameter_sets = ReadParameterSets(extradata);
    source.nal_length_size = NalLengthSize(extradata);
    source.x264_options = FindX264Options(ParseHexDump(Field(sections, "PACKET", "data")));
    source.file_start = std::atof(Field(sections, "FORMAT", "start_time").c_str());
    source.index.time_base = ParseRate(Field(sections, "STREAM", "time_base"));
    if (auto list = ParsePacketList(packets)) source.index.packets = std::move(*list);
    return source;
}

namespace {

// One ffprobe report on `clip`; a first picture's dump runs to a few MB, a
// packet line to 20 bytes, and past the limit a list is short, so no cut
// is taken from it.
std::string Report(const std::vector<std::string>& args, const ClipInfo& clip, std::chrono::milliseconds timeout) {
    ChildOptions options;
    options.install_hint = kFfmpegInstallHint;
    ChildReport r = RunToEnd(args, options, size_t{64} << 20, timeout);
    if (r.timed_out || !r.exit.ok())
        throw Failure(clip.path + ": " + args.front() + " could not list its packets (" +
                      (r.timed_out ? std::string("no progress") : ExitDetail(r.exit, r.last_error_line)) + ")");
    return std::move(r.out);
}

}  // namespace

CopySource ProbeCopySource(const std::string& ffprobe, const ClipInfo& clip, std::chrono::milliseconds timeout) {
    return ParseCopySource(Report(CopySourceArguments(ffprobe, FfmpegPath(clip.path)), clip, timeout), {});
}

void ReadPackets(const std::string& ffprobe, const ClipInfo& clip, std::chrono::milliseconds timeout,
                 CopySource* source) {
    const std::string list = Report(PacketListArguments(ffprobe, FfmpegPath(clip.path)), clip, timeout);
    source->index.packets.clear();
    if (auto packets = ParsePacketList(list)) source->index.packets = std::move(*packets);
    MarkNonIdrKeys(clip.path, source->nal_length_size, &source->index);
}

}  // namespace quadroll_cli
