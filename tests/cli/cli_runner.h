// cli_runner.h - runs the built quadroll program in a scratch folder and
// collects its exit code, stdout and stderr; other programs (ffmpeg) the same way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cli_testing {

struct RunResult {
    int exit_code = -1;  // -1: did not exit normally
    std::string out, err;
};

// Runs QUADROLL_CLI_PATH with `args` in the folder `cwd`.
RunResult RunQuadroll(const std::vector<std::string>& args, const std::filesystem::path& cwd);

// Runs `argv` (argv[0] looked up on PATH) in the folder `cwd`.
RunResult RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

}  // namespace cli_testing
