// colour.h - what the numbers of an encoded picture mean, said once.
//
// The program's pictures are sRGB. Every yuv420p output it encodes from
// them uses the BT.709 matrix in limited range (16-235 luma, 16-240
// chroma) and says so in its stream: colorspace bt709, color_primaries
// bt709 (sRGB's primaries), color_trc iec61966-2-1 (sRGB's curve),
// color_range tv. A lossless RGB output (FFV1 bgr0) says gbr / pc with the
// same primaries and curve. A GIF holds palette RGB and has no such fields.
//
// join reads each clip by its own tags (ClipMatrix): BT.709 or BT.601 as
// stated; an untagged clip by its size, as players read it (BT.601 up to
// 1024x576, BT.709 above); any other matrix as BT.709. The output takes its
// definition from ONE (JoinColour): ONE's matrix and range (full range
// stays full), ONE's primaries and curve as they are, since the pictures'
// RGB is not changed. Pictures of ONE then pass through unconverted, and
// TWO is converted only when its own matrix, range or size differ
// (clip_decoder.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quadroll_cli {

enum class YuvMatrix { kBt601, kBt709 };

// ffmpeg's names for each field; empty: not stated.
struct ColourTags {
    std::string space, primaries, transfer, range;
    bool operator==(const ColourTags&) const = default;
};

struct ColourPlan {
    YuvMatrix matrix = YuvMatrix::kBt709;
    ColourTags tags;
    bool full_range = false;  // yuv420p samples 0-255 instead of 16-235/240
};

// sRGB pictures as yuv420p, and as lossless RGB.
ColourPlan PictureColour();
ColourTags RgbColourTags(const ColourTags& yuv);

// The tags a stream states: ffprobe's "unknown" is no tag at all.
ColourTags StatedTags(const ColourTags& tags);

// The matrix ffmpeg decodes a stream of colorspace `space` with, when it is
// one of ours: "bt709" -> BT.709; "smpte170m", "bt470bg", "unknown" or ""
// -> BT.601; anything else (bt2020nc, fcc, ...) -> false.
bool DecodedMatrix(const std::string& space, YuvMatrix* matrix);

// The matrix a clip of `tags` and size is read with.
YuvMatrix ClipMatrix(const ColourTags& tags, int32_t width, int32_t height);
bool FullRange(const ColourTags& tags);

// The joined clip's matrix, range and tags, from ONE's tags as ffprobe names
// them ("unknown" when unstated) and its size.
ColourPlan JoinColour(const ColourTags& one, int32_t width, int32_t height);

// scale's in/out_color_matrix name ("bt709", "bt601").
const char* MatrixFilterName(YuvMatrix matrix);

// The encoder options that write `tags`: -colorspace, -color_primaries,
// -color_trc, -color_range, each only when stated, named as ffmpeg's
// options take them (ffprobe's "bt470bg" transfer is "gamma28").
std::vector<std::string> TagArguments(const ColourTags& tags);

// The filter that puts `tags` on every frame (setparams, which takes
// ffprobe's names), for encoders that write each frame's own: "setparams"
// alone when none is stated.
std::string FrameTagsFilter(const ColourTags& tags);

}  // namespace quadroll_cli
