/*
 * Puts "file:" before a path unconditionally, even one that already has it.
 */
#include "cli/plumbing/path_argument.h"

namespace quadroll_cli {

std::string FfmpegPath(const std::string& path) { return "file:" + path; }

}  // namespace quadroll_cli
