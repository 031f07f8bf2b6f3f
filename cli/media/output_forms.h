// output_forms.h - the video files the program writes, one row each, for
// render and join alike.
//
//   extension  muxer     video                 sound        even sides  lossless          fields
//   .gif       gif       one palette, RGB      none         no          no                no
//   .mp4       mp4       H.264 yuv420p         AAC          yes         no                yes
//   .mov       mov       H.264 yuv420p         AAC          yes         no                yes
//   .mkv       matroska  H.264 yuv420p         AAC          yes         FFV1 bgr0 + FLAC  yes
//   .webm      webm      VP9 yuv420p           Opus         yes         no                no
//
// With alpha (render --alpha) two forms change codec: .webm is VP9
// yuva420p, .mov ProRes 4444 (yuva444p10le); the others hold no alpha.
//
// "fields": the form codes interlaced pictures as fields; the others hold
// whole frames only, so join deinterlaces for them. The sound bit rates are
// for stereo and below; 5.1 gets twice as much.
//
// A new form is one row of kOutputForms (output_forms.cpp); the ffmpeg
// command line follows from the row (ffmpeg_arguments.h). ChooseEncoding
// picks the row by the output's name and checks the options against it.
#pragma once

#include <string>
#include <vector>

#include "cli/media/raw_frame.h"
#include "cli/pictures/picture.h"

namespace quadroll_cli {

enum class VideoCodec { kGif, kH264, kVp9 };

struct OutputFormat {
    std::string extension;  // ".mp4"
    std::string muxer;      // ffmpeg's -f
    VideoCodec codec;
    std::vector<std::string> audio;      // encoder options for the sound; empty: the form holds none
    std::vector<std::string> container;  // muxer options
    bool even_sides;                     // yuv420p: width and height even
    bool lossless;                       // offers FFV1 and FLAC (--lossless)
    bool fields;                         // codes interlaced pictures
    std::string description;             // "H.264 and AAC", for help and messages
};

const std::vector<OutputFormat>& OutputForms();
// The row `path` names by its extension, or nullptr.
const OutputFormat* OutputFormatOf(const std::string& path);
// ".gif, .mp4, .mov, .mkv or .webm"
std::string OutputExtensions();

struct EncodeChoice {
    const OutputFormat* format = nullptr;
    bool lossless = false;
    bool alpha = false;  // frames carry alpha: .webm VP9 yuva420p, .mov ProRes 4444
    int crf = -1;  // the codec's usual when not given (H.264 18, VP9 30)
    std::string preset = "medium";  // H.264 only
    RawPixels pixels() const;       // what the encoder reads
    bool even_sides() const { return format->even_sides && !lossless; }
};

// The size a clip of this choice is written at. yuv420p needs even sides:
// a size the user asked for (`asked`, from --size) that is odd is refused
// with the reason; a size that came from a picture or clip is rounded down
// to even, and *note says so in one line.
Size EvenSize(const EncodeChoice& choice, Size size, bool asked, std::string* note);

// Throws UsageError naming -o (no such form) or the option that does not
// fit the form (--lossless where the form has none, --crf beyond the codec's
// range or for a form without one).
EncodeChoice ChooseEncoding(const std::string& output, bool lossless, int crf, const std::string& preset);

}  // namespace quadroll_cli
