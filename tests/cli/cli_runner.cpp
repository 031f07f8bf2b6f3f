/*
 * Starts a program as a child with stdout and stderr sent to two log files, polls until it ends,
 * and returns the logs' text with the exit code. The RunQuadroll overloads put the wrapper and the
 * binary's path before the arguments and end in RunProgram. While polling, RunProgram can wait for
 * a cue on disk and then signal or pause the child once. The log names differ only by process id,
 * so runs within one test process must follow one another.
 */
#include "tests/cli/cli_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"

namespace cli_testing {

namespace {
using Clock = std::chrono::steady_clock;

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether any entry below `dir` is one of the program's temporaries.
bool HasTemporary(const std::filesystem::path& dir) {
    // The child creates and renames files during this walk, so errors are taken as "nothing yet"
    // instead of thrown; the caller's next poll looks again.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The size test keeps compare from starting before the name and leaves out a file called
        // just ".part".
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) return true;
    }
    return false;
}
}  // namespace

std::filesystem::path FreshTestFolder(const std::string& prefix) {
    // This is null outside a running test, so call the function from a test body or SetUp.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + std::to_string(getpid()) + "-" + info->name();
    for (char& ch : name)
        if (ch == '/') ch = '_';
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

RunResult RunQuadroll(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    return RunQuadroll(args, cwd, RunOptions{});
}

RunResult RunQuadroll(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                      const RunOptions& options) {
    std::vector<std::string> argv = options.wrapper;
    argv.push_back(QUADROLL_CLI_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, cwd, options);
}

RunResult RunProgram(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                     const RunOptions& options) {
    const std::filesystem::path logs = std::filesystem::temp_directory_path();
    const std::string outPath = (logs / ("quadroll-run-" + std::to_string(getpid()) + ".out")).string();
    const std::string errPath = (logs / ("quadroll-run-" + std::to_string(getpid()) + ".err")).string();
    RunResult result;
    {
        // Files, not pipes: a child's output never waits for us.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        quadroll_cli::ChildOptions child;
        child.stdout_fd = out;
        child.stderr_fd = err;
        // The program runs in the scratch folder, so relative paths land there.
        child.cwd = cwd.string();
        // A job of its own, so that it and its children can be stopped together.
        child.own_process_group = options.stop_for.count() > 0;
        try {
            quadroll_cli::ChildProcess program(args, child);
            close(out);
            close(err);
            const Clock::time_point start = Clock::now();
            // Starting as true when neither a signal nor a stop is asked for skips the cue search
            // for the whole run.
            bool signalled = options.signal == 0 && options.stop_for.count() == 0, timedOut = false;
            // The clock's zero point stands for "cue not seen yet".
            Clock::time_point seen{};
            while (!program.Ended()) {
                const Clock::time_point now = Clock::now();
                if (now - start > options.timeout) {
                    // Wait below still collects the killed child; timedOut then keeps the exit
                    // code at -1.
                    program.Kill();
                    timedOut = true;
                    break;
                }
                if (!signalled) {
                    if (seen == Clock::time_point{}) {
                        const bool cue = options.signal_when.empty() ? HasTemporary(cwd)
                                                                     : std::filesystem::exists(cwd / options.signal_when);
                        if (cue) seen = now;
                    }
                    // With a delay of 0 the pass that sees the cue also acts on it, since now -
                    // seen is 0.
                    const bool go = seen != Clock::time_point{} && now - seen >= options.signal_delay;
                    if (go && options.stop_for.count() > 0) {
                        // A negative pid addresses the whole process group, which exists because
                        // own_process_group was set under the same stop_for condition. The sleep
                        // counts towards the timeout.
                        kill(-program.pid(), SIGSTOP);
                        std::this_thread::sleep_for(options.stop_for);
                        kill(-program.pid(), SIGCONT);
                    } else if (go) {
                        program.Signal(options.signal);
                    }
                    signalled = go;
                }
                usleep(options.signal_when.empty() ? 5000 : 500);
            }
            const quadroll_cli::ChildExit exit = program.Wait();
            // A child ended by a signal has no exit code of its own, so the result keeps -1.
            if (!timedOut && exit.exited) result.exit_code = exit.code;
        } catch (const quadroll_cli::Failure& e) {
            close(out);
            close(err);
            // A failed start is reported in the result, not thrown, so tests see exit code -1 and
            // the cause in err.
            result.err = "cannot start " + args.at(0) + ": " + e.what();
            return result;
        }
    }
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace cli_testing
