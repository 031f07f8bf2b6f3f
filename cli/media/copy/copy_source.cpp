/*
 * Builds a CopySource from ffprobe's text output in two passes. ProbeCopySource parses the stream
 * report with an empty packet list; ReadPackets then fills the index of that same source. The
 * second pass relies on the NAL length size and container stored by the first, so the order
 * matters. Both run ffprobe through Report, which turns a timeout or a failed exit into a Failure.
 */
#include "cli/media/copy/copy_source.h"

#include <cstdlib>

#include "cli/media/ffmpeg_arguments.h"
#include "cli/media/probe_report.h"
#include "cli/media/copy/h264_pictures.h"
#include "cli/media/copy/x264_settings.h"
#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/path_argument.h"

namespace quadroll_cli {

CopySource ParseCopySource(const std::string& report, const std::string& packets) {
    const std::vector<ProbeSection> sections = ReadProbeReport(report);
    CopySource source;
    source.container = FirstField(sections, "FORMAT", "format_name");
    source.codec = FirstField(sections, "STREAM", "codec_name");
    source.profile = FirstField(sections, "STREAM", "profile");
    source.pixel_format = FirstField(sections, "STREAM", "pix_fmt");
    source.level = std::atoi(FirstField(sections, "STREAM", "level").c_str());
    const std::string sar = FirstField(sections, "STREAM", "sample_aspect_ratio");
    if (!sar.empty() && sar != "N/A" && sar != "0:1") source.sample_aspect = sar;
    source.rotation = std::atof(FirstField(sections, "SIDE_DATA", "rotation").c_str());
    const std::string index = FirstField(sections, "STREAM", "index");
    // An empty index keeps video_index at -1; atoi would make it 0, which HeaderRefusal accepts as
    // the first stream.
    if (!index.empty()) source.video_index = std::atoi(index.c_str());
    const std::vector<uint8_t> extradata = ParseHexDump(FirstField(sections, "STREAM", "extradata"));
    source.parameter_sets = ReadParameterSets(extradata);
    source.nal_length_size = NalLengthSize(extradata);
    source.x264_options = FindX264Options(ParseHexDump(FirstField(sections, "PACKET", "data")));
    source.file_start = std::atof(FirstField(sections, "FORMAT", "start_time").c_str());
    source.index.time_base = ParseRate(FirstField(sections, "STREAM", "time_base"));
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
    // At some 20 bytes a packet line, 64 MiB holds about 3.3 million packets, or roughly 15 hours
    // at 60 frames a second.
    ChildReport r = RunToEnd(args, options, size_t{64} << 20, timeout);
    if (r.timed_out || !r.exit.ok())
        throw Failure(clip.path + ": " + args.front() + " could not list its packets (" +
                      (r.timed_out ? std::string("no progress") : ExitDetail(r.exit, r.last_error_line)) + ")");
    // The text is a member of r, so a plain return would copy it.
    return std::move(r.out);
}

}  // namespace

CopySource ProbeCopySource(const std::string& ffprobe, const ClipInfo& clip, std::chrono::milliseconds timeout) {
    return ParseCopySource(Report(CopySourceArguments(ffprobe, FfmpegPath(clip.path)), clip, timeout), {});
}

void ReadPackets(const std::string& ffprobe, const ClipInfo& clip, std::chrono::milliseconds timeout,
                 CopySource* source) {
    const std::string list = Report(PacketListArguments(ffprobe, FfmpegPath(clip.path)), clip, timeout);
    // Cleared first, so that a list that does not parse leaves no packets instead of those from an
    // earlier read.
    source->index.packets.clear();
    if (auto packets = ParsePacketList(list)) source->index.packets = std::move(*packets);
    // Comes after the packets are stored, since it is handed the index that holds them.
    MarkNonIdrKeys(clip.path, source->nal_length_size, source->container == "matroska,webm", &source->index);
}

}  // namespace quadroll_cli
