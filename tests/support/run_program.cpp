/*
 * Runs a child with both output streams going to one log file and reduces the outcome to a single
 * int, -1 also covering a log that cannot be opened.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <unistd.h>

#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"

namespace testing_support {

int RunProgram(std::vector<std::string> argv, const std::vector<std::string>& setEnv, const std::string& logPath) {
    // O_TRUNC drops the output of an earlier run; O_CLOEXEC keeps this descriptor from staying
    // open across an exec.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) return -1;
    quadroll_cli::ChildOptions options;
    options.stdout_fd = log;
    options.stderr_fd = log;
    options.environment = setEnv;
    try {
        quadroll_cli::ChildProcess program(argv, options);
        close(log);
        const quadroll_cli::ChildExit exit = program.Wait();
        return exit.exited ? exit.code : -1;
    } catch (const quadroll_cli::Failure&) {
        close(log);
        return -1;
    }
}

}  // namespace testing_support
