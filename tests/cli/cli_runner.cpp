#include "tests/cli/cli_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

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
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) return true;
    }
    return false;
}
}  // namespace

std::filesystem::path FreshTestFolder(const std::string& prefix) {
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

    std::vector<std::string> argv = args;
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program runs in the scratch folder, so relative paths land there.
    const std::string dir = cwd.string();
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // A job of its own, so that it and its children can be stopped together.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (options.stop_for.count() > 0) {
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, cargv[0], &actions, &attr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    RunResult result;
    if (rc != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }
    const Clock::time_point start = Clock::now();
    bool signalled = options.signal == 0 && options.stop_for.count() == 0;
    Clock::time_point seen{};
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        const Clock::time_point now = Clock::now();
        if (now - start > options.timeout) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        if (!signalled) {
            bool go = false;
            if (!options.signal_when.empty()) {
                go = std::filesystem::exists(cwd / options.signal_when);
            } else {
                if (seen == Clock::time_point{} && HasTemporary(cwd)) seen = now;
                go = seen != Clock::time_point{} && now - seen >= options.signal_delay;
            }
            if (go && options.stop_for.count() > 0) {
                kill(-pid, SIGSTOP);
                std::this_thread::sleep_for(options.stop_for);
                kill(-pid, SIGCONT);
            } else if (go) {
                kill(pid, options.signal);
            }
            signalled = signalled || go;
        }
        usleep(options.signal_when.empty() ? 5000 : 500);
    }
    if (status != -1 && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace cli_testing
