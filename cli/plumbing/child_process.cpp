/*
 * Starts a program with posix_spawnp, moves bytes to and from it through non-blocking pipes, and
 * collects how it ended. The constructor prepares pipes, environment and signal state, then spawns
 * the child and registers it for interrupt cleanup. Write and Read sleep in WaitReady when a pipe
 * is full or empty. Once a child has started, Wait is where it is reaped; Kill and the destructor
 * go through it too. pid_ above 0 means a child not yet reaped, and a later Wait just returns the
 * stored exit_.
 */
#include "cli/plumbing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/interrupt_cleanup.h"
#include "cli/plumbing/stderr_tail.h"
#include "cli/plumbing/work_clock.h"

extern char** environ;

namespace quadroll_cli {

std::string ChildExit::Describe() const {
    return exited ? "exit code " + std::to_string(code) : "killed by signal " + std::to_string(signal);
}

std::string ExitDetail(const ChildExit& exit, const std::string& last_error_line) {
    return exit.Describe() + (last_error_line.empty() ? "" : ": " + last_error_line);
}

void ThrowChildFailure(const std::string& message, const ChildExit& exit, const std::string& last_error_line) {
    if (!exit.exited || SaysEnvironmentFailed(last_error_line)) throw EnvironmentFailure(message);
    throw Failure(message);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
    if (argv.empty()) throw Failure("no program to start");
    // A child that closes its stdin must show up as EPIPE, not kill us.
    if (options.pipe_stdin) signal(SIGPIPE, SIG_IGN);
    program_ = argv[0];
    std::vector<std::string> args = argv;
    std::vector<char*> cargv;
    for (std::string& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    // Our ends are close-on-exec so no later child inherits them.
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    // Sets what it closes to -1, so it can run with only some pipes made, or after the child's
    // ends are closed, without closing a number twice.
    auto closeAll = [&] {
        for (int* p : {in, out, err})
            for (int k = 0; k < 2; ++k)
                if (p[k] >= 0) close(p[k]), p[k] = -1;
    };
    if ((options.pipe_stdin && pipe2(in, O_CLOEXEC) != 0) || (options.pipe_stdout && pipe2(out, O_CLOEXEC) != 0) ||
        (options.stderr_fd < 0 && pipe2(err, O_CLOEXEC) != 0)) {
        int saved = errno;
        closeAll();
        ThrowForErrno(program_ + ": cannot create a pipe: " + Errno(saved), saved);
    }
    // A larger pipe moves a big frame in fewer turns; the system may grant less.
    if (options.pipe_bytes > 0)
        for (int fd : {in[1], out[0]})
            if (fd >= 0) fcntl(fd, F_SETPIPE_SZ, static_cast<int>(options.pipe_bytes));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 copies lack close-on-exec, so the child keeps descriptors 0, 1 and 2 while the pipe
    // originals vanish at exec.
    if (options.pipe_stdin) posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.pipe_stdout) posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else if (options.stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stdout_fd, STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, options.stderr_fd >= 0 ? options.stderr_fd : err[1], STDERR_FILENO);
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // The comparison includes the '=': with "LANG=C" set, five characters are compared, so
        // "LANG=de" is dropped and "LANGUAGE=de" stays.
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& set : options.environment)
            replaced = replaced || entry.compare(0, set.find('=') + 1, set, 0, set.find('=') + 1) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Ignored signals stay ignored across exec; the child gets the defaults.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults = EndingSignalSet(), empty;
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask is inherited, and HeldSignals blocks the ending signals during the spawn; without
    // an empty mask the child would start with SIGTERM blocked.
    posix_spawnattr_setsigmask(&attr, &empty);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options.own_process_group) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);

    // Signals are held back from spawn to registration, so an interrupt
    // cannot leave an unregistered child running.
    std::optional<HeldSignals> held(std::in_place);
    int rc = posix_spawnp(&pid_, program_.c_str(), &actions, &attr, cargv.data(), envp.data());
    int slot = -1;
    if (rc == 0) {
        try {
            slot = RegisterChild(pid_);
        } catch (...) {
            // RegisterChild throws when the table is full. An interrupt could not find this child,
            // so it is ended here, and EAGAIN sends it down the path of a failed spawn.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            rc = EAGAIN;
        }
    }
    registry_slot_ = slot;
    spawned_ = pid_;
    held.reset();
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    // The child's ends belong to it alone now.
    for (int* fd : {&in[0], &out[1], &err[1]})
        if (*fd >= 0) close(*fd), *fd = -1;
    // With our copies of the child's ends closed, a read can see end of data and a write can see
    // EPIPE.
    if (rc != 0) {
        pid_ = -1;
        // The destructor does not run when a constructor throws, so our ends are closed here.
        closeAll();
        // A program that is missing or cannot run here is this machine's
        // lack, not the request's.
        if (rc == ENOENT)
            throw EnvironmentFailure(program_ + ": not found" +
                                     (options.install_hint.empty() ? "" : "; " + options.install_hint));
        throw EnvironmentFailure(program_ + ": cannot start: " + Errno(rc));
    }
    if (in[1] >= 0) {
        // The two ends of a pipe have separate status flags, so the child's end stays blocking.
        fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
        stdin_fd_ = in[1];
    }
    if (out[0] >= 0) {
        fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
        stdout_fd_ = out[0];
    }
    if (err[0] >= 0) stderr_ = std::make_unique<quadroll_cli::StderrTail>(err[0], options.stderr_tail_bytes);
}

ChildProcess::~ChildProcess() {
    CloseStdin();
    CloseStdout();
    if (pid_ > 0) Kill();
    if (stderr_) stderr_->Finish();
}

// One write moves no more than the pipe has room for: 3 MiB into a 1 MiB pipe takes at least three
// turns. The timeout starts anew for each wait, and after kClosed or kTimeout part of the data may
// already have gone.
PipeResult ChildProcess::Write(const void* data, size_t size, std::chrono::milliseconds timeout) {
    if (stdin_fd_ < 0) return PipeResult::kClosed;
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = write(stdin_fd_, p, size);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) return PipeResult::kClosed;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitReady(stdin_fd_, POLLOUT, spawned_, timeout)) return PipeResult::kTimeout;
            continue;
        }
        throw Failure(program_ + ": cannot write to it: " + Errno(errno));
    }
    return PipeResult::kOk;
}

// If the child writes 7 of 10 bytes and ends, the result is kClosed with *got at 7; after kTimeout
// *got likewise counts what has come.
PipeResult ChildProcess::Read(void* data, size_t size, size_t* got, std::chrono::milliseconds timeout) {
    *got = 0;
    if (stdout_fd_ < 0) return PipeResult::kClosed;
    auto* p = static_cast<uint8_t*>(data);
    while (*got < size) {
        ssize_t n = read(stdout_fd_, p + *got, size - *got);
        if (n > 0) {
            *got += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) return PipeResult::kClosed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitReady(stdout_fd_, POLLIN, spawned_, timeout)) return PipeResult::kTimeout;
            continue;
        }
        throw Failure(program_ + ": cannot read from it: " + Errno(errno));
    }
    return PipeResult::kOk;
}

PipeResult ChildProcess::ReadAll(std::string* out, size_t limit, std::chrono::milliseconds timeout) {
    char chunk[4096];
    PipeResult r = PipeResult::kOk;
    while (r == PipeResult::kOk && out->size() < limit) {
        size_t got = 0;
        // The request shrinks to what the limit leaves: with *out empty and a limit of 5000 it
        // asks for 4096, then 904, then stops with kOk. Text already in *out counts towards the
        // limit.
        r = Read(chunk, std::min(sizeof chunk, limit - out->size()), &got, timeout);
        out->append(chunk, got);
    }
    return r;
}

ChildReport RunToEnd(const std::vector<std::string>& argv, ChildOptions options, size_t limit,
                     std::chrono::milliseconds timeout) {
    options.pipe_stdout = true;
    ChildProcess child(argv, options);
    ChildReport report;
    PipeResult r = child.ReadAll(&report.out, limit, timeout);
    // A stalled read has used up the timeout, so Wait gets 0 rather than a second full one. It
    // still looks for an ended child first, whose own exit status is then kept.
    report.exit = child.Wait(r == PipeResult::kTimeout ? std::chrono::milliseconds(0) : timeout, &report.timed_out);
    report.last_error_line = child.LastErrorLine();
    return report;
}

void ChildProcess::CloseStdin() {
    if (stdin_fd_ >= 0) close(stdin_fd_), stdin_fd_ = -1;
}

void ChildProcess::CloseStdout() {
    if (stdout_fd_ >= 0) close(stdout_fd_), stdout_fd_ = -1;
}

ChildExit ChildProcess::Wait(std::chrono::milliseconds timeout, bool* timed_out, const std::string& watched) {
    // A child that reads to the end of its input would otherwise wait for us while we wait for it.
    CloseStdin();
    if (timed_out != nullptr) *timed_out = false;
    if (pid_ <= 0) return exit_;
    WorkClock clock(pid_, timeout, true, watched);
    // Waited for without reaping (WNOWAIT): it leaves the interrupt
    // handler's table before its process id can be reused.
    siginfo_t info = {};
    for (;;) {
        // With WNOHANG, waitid also returns 0 when nothing has ended; an si_pid still at 0 tells
        // that case apart.
        info.si_pid = 0;
        clock.Start();
        // Without a time limit this blocks until the child ends; with one it polls about every 20
        // ms, so that the clock can be checked.
        int r = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | (clock.unbounded() ? 0 : WNOHANG));
        if (r == 0 && info.si_pid == pid_) break;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Failure(program_ + ": cannot wait for it: " + Errno(errno));
        usleep(20000);
        if (clock.Count()) {
            if (timed_out != nullptr) *timed_out = true;
            // Kill calls Wait again, without the flag; that inner call reaps the child and fills
            // exit_, so nothing is left to do here.
            Kill();
            return exit_;
        }
    }
    UnregisterChild(registry_slot_);
    registry_slot_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives exited true, code 3, signal 0; a SIGKILL gives exited false, code 0,
    // signal 9.
    exit_.exited = WIFEXITED(status);
    exit_.code = exit_.exited ? WEXITSTATUS(status) : 0;
    exit_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // From here the system may give the number to another process, so Kill and Signal must no
    // longer use it.
    pid_ = -1;
    if (stderr_) stderr_->Finish();
    return exit_;
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait();
}

bool ChildProcess::Ended() {
    if (pid_ <= 0) return true;
    siginfo_t info = {};
    // WNOWAIT leaves the ended child unreaped, so Wait can still fetch its status.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid_;
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

std::string ChildProcess::StderrTail() const { return stderr_ ? stderr_->Text() : std::string(); }

std::string ChildProcess::LastErrorLine() const { return LastLine(StderrTail()); }

}  // namespace quadroll_cli
