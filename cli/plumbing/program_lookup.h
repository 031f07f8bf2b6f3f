// program_lookup.h - finding a program before starting it: the one beside
// another (ffprobe beside a given ffmpeg), and whether one is there at all.
// PATH is read as the shell reads it: an empty entry is the current
// folder; without PATH, /usr/bin:/bin.
#pragma once

#include <string>

namespace quadroll_cli {

// The name of a program beside `program` when that holds a folder
// ("/opt/ff/ffmpeg" -> "/opt/ff/ffprobe"), else `name` itself (PATH).
std::string SiblingProgram(const std::string& program, const std::string& name);
// Whether `program` names an executable (a path, or a name found on PATH).
bool ProgramExists(const std::string& program);

}  // namespace quadroll_cli
