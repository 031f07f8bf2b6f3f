/*
 * Decides whether a freshly encoded file may be accepted, by its size and then by ffprobe's packet
 * count. Returning normally means accepted; each rejection is thrown, as EnvironmentFailure when
 * the disk is full or ffprobe stalls, otherwise as Failure. The file tested and the name reported
 * are separate, and the disk test looks at the folder of the reported name.
 */
#include "cli/media/video_check.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"
#include "cli/media/clip_probe.h"
#include "cli/media/ffmpeg_arguments.h"
#include "cli/plumbing/path_argument.h"
#include "cli/plumbing/program_lookup.h"

namespace quadroll_cli {

// A bare file name has an empty parent, so the current folder is asked instead. A failing statvfs
// yields the empty reason, the same as a disk with room.
std::string NoSpaceReason(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    struct statvfs fs;
    if (statvfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_bavail == 0)
        return "no space left on device";
    return {};
}

void CheckVideo(const std::string& ffmpeg, const std::string& file, const std::string& what, int64_t frames,
                std::chrono::milliseconds timeout) {
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || st.st_size == 0) {
        std::string reason = NoSpaceReason(what);
        if (!reason.empty()) throw EnvironmentFailure(what + ": " + reason);
        throw Failure(what + ": ffmpeg wrote nothing");
    }
    // Only the size test above applies when ffprobe cannot be found.
    const std::string ffprobe = FfprobeFor(ffmpeg);
    if (!ProgramExists(ffprobe)) return;

    ChildReport probe = RunToEnd(FrameCountArguments(ffprobe, FfmpegPath(file)), ChildOptions{}, 63, timeout);
    if (probe.timed_out)
        throw EnvironmentFailure(what + ": " + ffprobe + " did not finish checking the clip (no progress for " +
                                 std::to_string(timeout.count() / 1000) + " s, --ffmpeg-timeout)");
    const ChildExit& exit = probe.exit;
    std::string& count = probe.out;
    std::string last = probe.last_error_line;
    // ffprobe names the temporary; the user knows the final name.
    const std::string named = FfmpegPath(file);
    // Each occurrence is replaced, since a message may name the file more than once.
    for (size_t at; (at = last.find(named)) != std::string::npos;) last.replace(at, named.size(), what);
    // Stays -1 unless a count was read, which lets the detail below tell a wrong count from a
    // failed run.
    int64_t counted = -1;
    // A stream stating a turn ends its line in a comma (its side data's empty field).
    while (!count.empty() && (count.back() == '\n' || count.back() == '\r' || count.back() == ',')) count.pop_back();
    // Text on stderr rejects the clip even when ffprobe exits with 0, so the count is parsed only
    // after a silent success. Output such as "120,\n" has been trimmed to "120" by now.
    if (exit.ok() && last.empty()) {
        // At most 18 digits: any count this program could have sent.
        if (count.empty() || count.size() > 18 || count.find_first_not_of("0123456789") != std::string::npos)
            throw Failure(what + ": ffprobe gave an unreadable frame count '" + count.substr(0, 40) + "'");
        counted = std::stoll(count);
    }
    if (exit.ok() && last.empty() && counted == frames) return;

    std::string reason = NoSpaceReason(what);
    // The most telling cause wins: ffprobe's own last line, then the count mismatch, then how
    // ffprobe exited.
    std::string detail = !last.empty() ? last
                         : counted >= 0 ? std::to_string(counted) + " of " + std::to_string(frames) + " frames"
                                        : ffprobe + " " + exit.Describe();
    if (!reason.empty()) throw EnvironmentFailure(what + ": " + reason + " (" + detail + ")");
    throw Failure(what + ": the encoded clip is broken (" + detail + ")");
}

}  // namespace quadroll_cli
