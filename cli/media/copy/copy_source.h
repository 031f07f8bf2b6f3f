// copy_source.h - what splicing a clip's video packets needs to know of it,
// beyond clip_probe.h: its codec, profile, level and pixel format as
// stored, its parameter sets, the settings its encoder wrote into it, and
// every packet's timestamps and place in the file.
//
// ParseCopySource reads ffprobe's report on the first video stream and its
// first packet (CopySourceArguments in ffmpeg_arguments.h: -show_data, so
// the extradata and the packet come as hex dumps) and the packet list
// (PacketListArguments, packet_index.h). ProbeCopySource runs the first, which reads only the
// start of the file; ReadPackets the second, a read through the whole file,
// so that clips whose headers already rule a copy out are not read through.
// Both throw Failure naming the file when ffprobe fails, and give what they
// could read otherwise (an unreadable packet list leaves the packets
// empty, which no cut accepts).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/media/clip_probe.h"
#include "cli/media/copy/h264_parameter_sets.h"
#include "cli/media/copy/packet_index.h"

namespace quadroll_cli {

struct CopySource {
    std::string container;                     // ffprobe's format_name: "mov,mp4,m4a,3gp,3g2,mj2"
    int video_index = -1;                      // the first video stream's place among all the file's streams
    int nal_length_size = 0;                   // of the avcC record; 0 when it is none
    std::string codec, profile, pixel_format;  // ffprobe's names: "h264", "High", "yuv420p"
    int level = 0;                             // 31 for 3.1
    std::string sample_aspect;                 // as the stream states it ("1:1"), empty when it does not
    double rotation = 0;                       // degrees of the display matrix
    std::optional<ParameterSets> parameter_sets;
    std::string x264_options;                  // x264_settings.h; empty when another encoder made it
    double file_start = 0;                     // the file's start time: where ffmpeg's -ss counts from
    PacketIndex index;
};

CopySource ParseCopySource(const std::string& report, const std::string& packets);

CopySource ProbeCopySource(const std::string& ffprobe, const ClipInfo& clip, std::chrono::milliseconds timeout);
void ReadPackets(const std::string& ffprobe, const ClipInfo& clip, std::chrono::milliseconds timeout,
                 CopySource* source);

}  // namespace quadroll_cli
