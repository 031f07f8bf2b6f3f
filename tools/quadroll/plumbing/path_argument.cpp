/*
 * Prefixes paths by string work alone, never touching the disk: "-a.mp4" becomes "file:-a.mp4" or
 * "./-a.mp4".
 */
#include "tools/quadroll/plumbing/path_argument.h"

namespace quadroll_cli {

std::string FfmpegPath(const std::string& path) { return "file:" + path; }

std::string PlainPathArgument(const std::string& path) {
    if (!path.empty() && path[0] == '-') return "./" + path;
    return path;
}

}  // namespace quadroll_cli
