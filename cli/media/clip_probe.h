// clip_probe.h - what ffprobe says about a clip: its picture, rate, length
// and whether it has sound.
//
// ProbeArguments is the ffprobe command line for one file; ParseProbe reads
// its output (the default writer's [STREAM] / [FORMAT] sections). The size
// is the one ffmpeg decodes to: a display rotation of a quarter turn swaps
// the sides, and the shape of a pixel (`sar`) with them; a clip whose
// pixels are not square shows `width * sar` columns wide. A still picture
// (an image2 or *_pipe demuxer) has no rate and no length of its own; neither has a clip whose video is one frame (a
// one-frame GIF or APNG), which counts as a still. ffprobe also reads
// every video packet (-count_packets), so a header's length can be held
// against what the file holds. ParseProbe throws Failure naming the file
// when it has no video stream, and naming the file and the field when
// ffprobe gives a value it cannot read ("clip.mkv: ffprobe gave an
// unreadable frame count 'x'"). Names reach ffprobe with -pattern_type
// none, so a '%' or '*' in one is a character, not a pattern.
// ProbeClip runs ffprobe on a file and throws Failure naming it when it is
// missing, a folder, or not something ffmpeg can read (with ffprobe's reason);
// when its packets may not fill its length it reads their times too
// (held_seconds; VideoEnd reads that report: nullopt when it holds none).
// ffmpeg's Matroska reader states no average rate of its own, so a gap in
// a .mkv capture shows only there.
// A still JPEG is shown the way up its Exif Orientation says, as viewers
// and `quadroll render` show it (exif_orientation.h): ProbeClip reads it
// from the file's first bytes into `orientation`, its size already turned;
// the decoder turns the picture (DecoderArguments, ffmpeg_arguments.h).
// FfprobeFor names the ffprobe beside `ffmpeg` when there is one, else the
// one on PATH.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/media/colour.h"

namespace quadroll_cli {

// A frame rate as the exact fraction ffmpeg reports; num 0 when unknown.
struct Rate {
    int64_t num = 0, den = 1;
    bool known() const { return num > 0 && den > 0; }
    double value() const { return known() ? static_cast<double>(num) / static_cast<double>(den) : 0.0; }
    std::string Text() const;  // "25", "30000/1001": what ffmpeg's options take
};

// "25/1", "30000/1001", "29.97"; an unknown rate ("0/0", "N/A") stays unknown.
Rate ParseRate(const std::string& text);

// The shape of a stored pixel, width : height, in lowest terms; 1:1 when
// the clip does not say.
struct PixelAspect {
    int64_t num = 1, den = 1;
    bool square() const { return num == den; }
    bool operator==(const PixelAspect&) const = default;
    std::string Text() const;  // "4/3": what setsar takes
};

// "4:3"; "0:1", "N/A" or nonsense give 1:1.
PixelAspect ParsePixelAspect(const std::string& text);

// How a clip's picture is scanned: whole frames, or two fields of alternate
// lines, the top one or the bottom one shown first.
enum class Scan { kProgressive, kTopFirst, kBottomFirst };

struct ClipInfo {
    std::string path;
    std::string codec;    // its video's, as ffprobe names it ("vp9", "prores", "png")
    bool still = false;   // a picture, or a clip of one frame
    bool image2 = false;  // opened by ffmpeg's image2 demuxer: its name must reach it as a name, not a pattern
    int32_t width = 0, height = 0;
    PixelAspect sar;
    Scan scan = Scan::kProgressive;
    Rate rate;
    // Known only for a clip whose frames come at a varying rate (a screen
    // capture that dropped frames): their average, below `rate`, which is
    // then its nominal rate (ffprobe's r_frame_rate), the one it is conformed to.
    Rate average_rate;
    double duration = -1.0;  // seconds of its video, < 0 when nobody says
    int64_t packets = -1;    // video packets read through the file (ffprobe -count_packets), < 0 unknown
    // Where its last frame ends, from its first frame's start (seconds; < 0
    // unread): read only when its frames may not fill its length by count
    // (a varying rate, or fewer packets than the length holds), as a long
    // gap in a capture, not a cut, can make them.
    double held_seconds = -1.0;
    int orientation = 1;  // a still JPEG's Exif Orientation, 1 to 8; 1 shows it as stored
    bool has_audio = false;
    // ffmpeg's name of the first sound stream's channel layout ("stereo",
    // "5.1"), or "N channels" when it names none.
    std::string channel_layout;
    ColourTags colour;  // of its video stream, as ffprobe names them
    // Where the first video frame and the first sound start (seconds);
    // the sound is placed relative to the picture.
    double video_start = 0, audio_start = 0;
};

// The longest clip length the program believes (a year); past it ffprobe's
// figure is taken as unreadable.
constexpr double kMaxClipSeconds = 366.0 * 86400;

// ffmpeg's options that make it open `clip` as the file it is: before -i.
std::vector<std::string> InputOptions(const ClipInfo& clip);

std::string FfprobeFor(const std::string& ffmpeg);

ClipInfo ParseProbe(const std::string& path, const std::string& output);
ClipInfo ProbeClip(const std::string& ffprobe, const std::string& path, std::chrono::milliseconds timeout);
std::optional<double> VideoEnd(const std::string& report, const Rate& rate);

}  // namespace quadroll_cli
