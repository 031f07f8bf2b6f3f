// cli_error.h - the ways a command can fail, and their exit codes.
//
// UsageError: the command line asks for something impossible (bad option
// value, rectangle outside the picture, unknown output form); exit code 2.
// Failure: a well-formed request that cannot work (input missing or
// undecodable, output folder missing or read-only, ffmpeg refusing the
// input); exit 1: running it again elsewhere gives the same.
// EnvironmentFailure: the machine failed the request (disk full, quota,
// file-size limit, out of memory, a program or the module missing, a child
// killed by a signal or stalled past its timeout); exit 3: the same command
// may succeed elsewhere or later. It is a Failure, so code that only tells
// failures from success needs no change.
// OutputExists: with -n (--no-overwrite), an output that is already there
// when the run would replace it; the run ends successfully (exit 0), the
// output left as it was.
// what() is one line that names the file or option and what is wrong;
// Errno gives the system's words for an errno value in it.
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quadroll_cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitEnvironment = 3;

struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct Failure : std::runtime_error {
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// "No such file or directory" for ENOENT.
inline std::string Errno(int error) { return std::strerror(error); }

struct EnvironmentFailure : Failure {
    explicit EnvironmentFailure(const std::string& message) : Failure(message) {}
};

struct OutputExists : std::runtime_error {
    explicit OutputExists(const std::string& path) : std::runtime_error(path) {}
};

// errno values that tell of the machine rather than the request: no room,
// no memory, no descriptors or processes left, a failing device.
inline bool IsEnvironmentErrno(int error) {
    switch (error) {
        case ENOSPC: case EDQUOT: case EFBIG: case ENOMEM: case EIO: case EMFILE: case ENFILE: case EAGAIN:
            return true;
        default:
            return false;
    }
}

// Throws `message` as an EnvironmentFailure when `error` is one of those,
// else as a Failure.
[[noreturn]] inline void ThrowForErrno(const std::string& message, int error) {
    if (IsEnvironmentErrno(error)) throw EnvironmentFailure(message);
    throw Failure(message);
}

// Whether a child's complaint names one of those (ffmpeg prints strerror's
// text: "No space left on device", "Disk quota exceeded", ...).
inline bool SaysEnvironmentFailed(const std::string& text) {
    for (int error : {ENOSPC, EDQUOT, EFBIG, ENOMEM})
        if (text.find(std::strerror(error)) != std::string::npos) return true;
    return false;
}

}  // namespace quadroll_cli
