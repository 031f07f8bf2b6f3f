// cli_runner.h - runs the built quadroll program in a scratch folder and
// collects its exit code, stdout and stderr; RunProgram does the same for
// other programs (ffmpeg making fixtures). FreshTestFolder gives each test
// its own empty scratch folder.
#pragma once

#include <chrono>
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

struct RunOptions {
    // Run as WRAPPER... QUADROLL_CLI_PATH ARGS... (prlimit, unshare).
    std::vector<std::string> wrapper;
    // Sent to the program `signal_delay` after its cue: a temporary
    // ("*.part") showing up below cwd; 0: none.
    int signal = 0;
    std::chrono::milliseconds signal_delay{300};
    // When set, the cue is this path (below cwd) existing instead: e.g. the
    // first frames of a sequence being put in place, or a child's pid file.
    std::string signal_when;
    // > 0: at the moment the signal would go, the program and its children
    // are stopped (SIGSTOP to its own process group, as Ctrl-Z stops a job)
    // for this long and then continued, instead of signalled.
    std::chrono::milliseconds stop_for{0};
    // A run still going after this is killed and reported as exit code -1.
    std::chrono::milliseconds timeout{60000};
};
RunResult RunQuadroll(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                      const RunOptions& options);

// An empty folder for the running test, TMP/PREFIX-PID-TESTNAME (a '/' of a
// parameterised test's name made '_'), emptied first if it was left behind.
// The test removes it when done.
std::filesystem::path FreshTestFolder(const std::string& prefix);

// Runs `argv` (argv[0] looked up on PATH; ffmpeg for fixtures) the same way.
RunResult RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                     const RunOptions& options = {});

}  // namespace cli_testing
