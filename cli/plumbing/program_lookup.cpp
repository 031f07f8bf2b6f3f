/*
 * Builds a neighbouring program's path from text alone, and tests by file status and execute
 * permission whether a program is there, without running it.
 */
#include "cli/plumbing/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quadroll_cli {

std::string SiblingProgram(const std::string& program, const std::string& name) {
    size_t slash = program.rfind('/');
    if (slash == std::string::npos) return name;
    return program.substr(0, slash + 1) + name;
}

bool ProgramExists(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = dirs.find(':', start);
        // In "/a::/b" the second pass has start and end both 3, so dir is empty and becomes ".".
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        struct stat st;
        // The S_ISREG test is needed because X_OK also succeeds on a searchable folder.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos) return false;
        // After a trailing colon start equals dirs.size(), which substr accepts, giving one last
        // empty entry.
        start = end + 1;
    }
}

}  // namespace quadroll_cli
