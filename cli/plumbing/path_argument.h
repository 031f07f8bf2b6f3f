// path_argument.h - local paths handed to other programs so that they can
// only be read as the file they name.
//
// FfmpegPath prefixes "file:", so ffmpeg and ffprobe never take the path
// for a URL ("pipe:", "http:", "2024-01-01T12:30.mp4" read as protocol
// "2024-01-01T12") nor for an option (a name starting with '-').
#pragma once

#include <string>

namespace quadroll_cli {

std::string FfmpegPath(const std::string& path);

}  // namespace quadroll_cli
