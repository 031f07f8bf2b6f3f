// ffmpeg_arguments.h - every ffmpeg and ffprobe command line the program
// runs, built in one place from the output forms (output_forms.h) and the
// colour definition (colour.h).
//
// FfmpegCommand: the program and the options every ffmpeg run takes (no
// banner, errors only, never reading the terminal).
// RawFrameInput: raw frames (raw_frame.h) of width x height at `rate`
// ("25", "30000/1001") on ffmpeg's stdin.
// EncoderArguments: raw frames in, one output file of the job's form out,
// tagged with the job's colour, pixel shape (setsar) and, for interlaced
// output, field order, coded as fields (+ildct+ilme); VP9 with row threads
// at -deadline good -cpu-used 4 (docs/join.md has the times). With
// `sound`, the clips' sound too, each side resampled
// to 48 kHz in the job's layout (a downmix normalised so nothing clips,
// mono given to both sides of stereo at its own level), padded with
// silence or cut to its part's exact sample count (a side without sound is
// silence) and the two crossfaded over the transition's samples, so sound
// and picture end together.
// SpliceArguments: the joined clip from a concat list of video parts
// (copy_plan.h), each part's parameter sets in band, and a sound already
// encoded (sound_chunks.h), both copied;
// of the list's streams only the first (every part's first video) is taken.
// DecoderArguments: one clip's first video stream as raw frames on stdout
// (see clip_decoder.h for what it does to them).
// ProbeArguments / FrameCountArguments / VideoEndArguments: ffprobe's
// report on a clip, its count of the first video stream's packets, and
// every such packet's time and length in seconds ("pts_time,duration_time").
// CopySourceArguments / PacketListArguments: for the copying join
// (copy_source.h), the first video stream's header fields with its first
// packet as a hex dump, and every packet's timestamps and flags.
// kFfmpegInstallHint: what a missing ffmpeg or ffprobe error adds.
// Inputs and outputs are named as the caller gives them ("file:PATH",
// path_argument.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/media/clip_probe.h"
#include "cli/media/colour.h"
#include "cli/media/output_forms.h"
#include "cli/media/raw_frame.h"

namespace quadroll_cli {

// ffprobe is looked for beside the ffmpeg named with --ffmpeg, so one hint serves both.
inline constexpr const char* kFfmpegInstallHint = "install Debian's ffmpeg package or name one with --ffmpeg";

std::vector<std::string> FfmpegCommand(const std::string& ffmpeg);

std::vector<std::string> RawFrameInput(RawPixels pixels, int32_t width, int32_t height, const std::string& rate);

struct SoundSides {
    std::string one_input, two_input;  // as ffmpeg inputs
    bool one = false, two = false;     // whether each side has sound
    int64_t one_samples = 0, two_samples = 0, fade_samples = 0;
    std::string one_layout, two_layout;  // each side's own (ClipInfo::channel_layout)
    std::string layout = "stereo";       // the output's
    // Where each side's sound starts against its picture, in samples:
    // > 0 later (silence first), < 0 earlier (the part before is left out).
    int64_t one_offset = 0, two_offset = 0;
};

struct EncodeJob {
    EncodeChoice choice;
    int32_t width = 0, height = 0;
    std::string rate;         // "25", "30000/1001"
    ColourTags tags;          // of the yuv420p frames it reads
    const SoundSides* sound = nullptr;  // none: a silent clip
    PixelAspect sar;          // of the frames' pixels
    Scan scan = Scan::kProgressive;
    // When set, H.264 is encoded with these x264 settings (x264_settings.h)
    // instead of --preset and --crf: a part to be spliced between copies.
    std::string x264_params;
    // When set, the MP4 muxer writes the video in this many ticks a second
    // (a part to be spliced between copies counts as they do).
    int64_t timescale = 0;
    // When set, the splice re-times its video to the frame rate's grid in
    // this many ticks a second, packet k decoding at frame k - grid_delay.
    int64_t grid_timescale = 0, grid_delay = 0;
    // When set, a filter applied to the frames before they are encoded (a
    // part turned back as its clips store their pictures), and the turn
    // the splice states (ffmpeg's "rotate" tag, degrees; 0: none).
    std::string turn{};
    long rotate_tag = 0;
};

// What a clip's decoder delivers: raw frames of this size, pixel shape,
// scan, rate and (for yuv420p) colour; a clip of another shape is scaled to
// cover it and cropped evenly, or with `contain` scaled to fit inside it
// (ContainBox, as render's FitImageInside) and padded with `pad` (R, G, B).
// RGBA frames carry the clip's alpha (opaque where it has none; VP9 is
// decoded by libvpx, whose decoder reads the alpha ffmpeg's own ignores),
// and their padding is transparent.
struct FrameTarget {
    RawPixels pixels = RawPixels::kYuv420p;
    ColourPlan colour;
    int32_t width = 0, height = 0;
    PixelAspect sar;
    Scan scan = Scan::kProgressive;
    Rate rate;
    bool contain = false;
    uint8_t pad[3] = {0, 0, 0};
};

std::vector<std::string> EncoderArguments(const std::string& ffmpeg, const EncodeJob& job, const std::string& output);

// `seek` >= 0: start there (ffmpeg's -ss, seconds from the file's start),
// at the first frame at or after it.
std::vector<std::string> DecoderArguments(const std::string& ffmpeg, const ClipInfo& clip, const std::string& input,
                                          const FrameTarget& target, int64_t frames, double seek = -1);

// The joined clip from parts: the video of the concat list `list` (an
// ffconcat file naming the copied parts and the encoded middle) copied as
// it is, each picture's bytes untouched, with each part's parameter sets
// written in band before its IDR pictures (an avc3 sample entry in MP4
// and QuickTime), and the sound of the concat list `sound`, when
// given (encoded pieces, sound_chunks.h), copied too; `decode_times`, when
// given, is a `setts` filter's value for the video (decode_delay.h).
std::vector<std::string> SpliceArguments(const std::string& ffmpeg, const EncodeJob& job, const std::string& list,
                                         const std::string& sound, const std::string& output,
                                         const std::string& decode_times = {});

// Samples [first, end) of the job's sound (the graph EncoderArguments
// uses), encoded with the form's sound options into the MP4 file `output`.
// A clip's first video stream copied into `output` counted in `timescale`
// ticks a second (MP4; Matroska counts milliseconds), its times kept.
std::vector<std::string> RemuxArguments(const std::string& ffmpeg, const std::string& input, const std::string& muxer,
                                        int64_t timescale, const std::string& output);

std::vector<std::string> SoundPieceArguments(const std::string& ffmpeg, const EncodeJob& job, int64_t first,
                                             int64_t end, const std::string& output);

std::vector<std::string> ProbeArguments(const std::string& ffprobe, const std::string& input);
std::vector<std::string> FrameCountArguments(const std::string& ffprobe, const std::string& input);
std::vector<std::string> VideoEndArguments(const std::string& ffprobe, const std::string& input);
std::vector<std::string> CopySourceArguments(const std::string& ffprobe, const std::string& input);
std::vector<std::string> PacketListArguments(const std::string& ffprobe, const std::string& input);
// For a spliced clip's check (splice_check.h): every stream's type and time
// base ("video,1/12800"), and the first sound stream's packets ("pts,duration").
std::vector<std::string> StreamListArguments(const std::string& ffprobe, const std::string& input);
std::vector<std::string> SoundPacketListArguments(const std::string& ffprobe, const std::string& input);

}  // namespace quadroll_cli
