// cli_error.h - the two ways a command can fail, and their exit codes.
//
// UsageError: the command line asks for something impossible (bad option
// value, rectangle outside the picture, unknown output form); exit code 2.
// Failure: a well-formed request that could not be carried out (file missing
// or undecodable, module not loadable, ffmpeg missing or failing); exit 1.
// what() is one line that names the file or option and what is wrong;
// Errno gives the system's words for an errno value in it.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

namespace quadroll_cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct Failure : std::runtime_error {
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// "No such file or directory" for ENOENT.
inline std::string Errno(int error) { return std::strerror(error); }

}  // namespace quadroll_cli
