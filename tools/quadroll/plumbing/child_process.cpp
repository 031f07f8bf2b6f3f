#include "tools/quadroll/plumbing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/quadroll/plumbing/cli_error.h"
#include "tools/quadroll/plumbing/interrupt_cleanup.h"

extern char** environ;

namespace quadroll_cli {

namespace {

using Clock = std::chrono::steady_clock;

std::string Errno(int error) { return std::strerror(error); }

// The state letter and CPU ticks (its own and its reaped children's) of
// process `pid`, from /proc; false when it cannot be read.
bool ReadProcessStat(pid_t pid, char* state, unsigned long long* ticks) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = 0;
    // "PID (NAME) S ...": the name may hold anything, so fields count from its last ')'.
    const char* p = std::strrchr(text, ')');
    if (p == nullptr || p[1] != ' ') return false;
    *state = p[2];
    unsigned long long utime = 0, stime = 0, cutime = 0, cstime = 0;
    // After the state: ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime.
    if (std::sscanf(p + 3, "%*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %llu %llu", &utime, &stime, &cutime,
                    &cstime) != 4)
        return false;
    *ticks = utime + stime + cutime + cstime;
    return true;
}

// Time that counts toward a child's limits: time it could have worked.
// Measured in short slices; a slice that took far longer than asked (this
// program was stopped, as by Ctrl-Z, and continued) counts only as long as
// asked, and a slice in which the child itself is stopped counts nothing.
// With `progress`, CPU time used by the child, or `watched` growing, starts
// the count again.
class WorkClock {
public:
    static constexpr std::chrono::milliseconds kSlice{200};

    WorkClock(pid_t pid, std::chrono::milliseconds limit, bool progress = false, std::string watched = {})
        : pid_(pid), limit_(limit), progress_(progress), watched_(std::move(watched)) {
        Sample(&ticks_, &size_);
    }
    bool unbounded() const { return limit_ == std::chrono::milliseconds::max(); }
    // Milliseconds to wait before the next Count: at most a slice; -1 unbounded.
    int NextWait() const {
        if (unbounded()) return -1;
        auto left = limit_ - counted_;
        return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(left.count(), kSlice.count())));
    }
    void Start() { mark_ = Clock::now(); }
    // Counts the time since Start (or the last Count); true once the limit is used up.
    bool Count() {
        if (unbounded()) return false;
        if (limit_.count() == 0) return true;
        const Clock::time_point now = Clock::now();
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - mark_);
        mark_ = now;
        elapsed = std::min(elapsed, kSlice + std::chrono::milliseconds(100));
        char state = 0;
        unsigned long long ticks = 0;
        const bool known = ReadProcessStat(pid_, &state, &ticks);
        int64_t size = -1;
        if (progress_) Sample(&ticks, &size);
        if (progress_ && (ticks != ticks_ || size != size_)) {
            ticks_ = ticks, size_ = size;
            counted_ = std::chrono::milliseconds(0);
            return false;
        }
        if (!(known && (state == 'T' || state == 't'))) counted_ += elapsed;
        return counted_ >= limit_;
    }

private:
    void Sample(unsigned long long* ticks, int64_t* size) const {
        char state = 0;
        if (!ReadProcessStat(pid_, &state, ticks)) *ticks = 0;
        struct stat st;
        *size = !watched_.empty() && stat(watched_.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    }

    pid_t pid_;
    std::chrono::milliseconds limit_;
    bool progress_;
    std::string watched_;
    std::chrono::milliseconds counted_{0};
    unsigned long long ticks_ = 0;
    int64_t size_ = -1;
    Clock::time_point mark_ = Clock::now();
};

// Waits until `fd` is ready for `events`; false when the child `pid` could
// have moved the pipe for `timeout` and did not (WorkClock). A child may be
// busy before it reads or writes again (ffprobe counting a long file's
// packets, an encoder on a large frame, a loaded machine), so while it uses
// CPU the wait goes on.
bool WaitReady(int fd, short events, pid_t pid, std::chrono::milliseconds timeout) {
    WorkClock clock(pid, timeout, true);
    for (;;) {
        pollfd p{fd, events, 0};
        clock.Start();
        int n = poll(&p, 1, clock.NextWait());
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) throw Failure("poll: " + Errno(errno));
        if (clock.Count()) return false;
    }
}

}  // namespace

std::string ChildExit::Describe() const {
    return exited ? "exit code " + std::to_string(code) : "killed by signal " + std::to_string(signal);
}

std::string ExitDetail(const ChildExit& exit, const std::string& last_error_line) {
    return exit.Describe() + (last_error_line.empty() ? "" : ": " + last_error_line);
}

// Drains the child's stderr into a bounded tail until end of file, or until
// told to stop (a grandchild may hold the pipe open after the child ended).
// The thread is detached and shares its state, so an exit straight from the
// interrupt handler leaves no thread unjoined.
struct ChildProcess::StderrReader {
    struct State {
        int fd;
        size_t limit;
        std::mutex mutex;
        std::condition_variable ended;
        std::string tail;
        std::atomic<bool> stop{false};
        bool done = false;
    };
    std::shared_ptr<State> state;
    bool finished = false;

    StderrReader(int fd, size_t limit) : state(std::make_shared<State>()) {
        state->fd = fd;
        state->limit = limit;
        // The interrupt handler must run on the main thread.
        DetachWithSignalsHeld([s = state] { Run(*s); });
    }
    ~StderrReader() { Finish(); }

    static void Run(State& s) {
        char buffer[4096];
        // Once told to stop, what is already in the pipe is read for at most
        // this long: a helper the child left behind may write for ever.
        constexpr auto kDrain = std::chrono::milliseconds(200);
        Clock::time_point stopSeen{};
        for (;;) {
            if (s.stop.load()) {
                const Clock::time_point now = Clock::now();
                if (stopSeen == Clock::time_point{}) stopSeen = now;
                else if (now - stopSeen > kDrain) break;
            }
            pollfd p{s.fd, POLLIN, 0};
            int n = poll(&p, 1, 50);
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) {
                if (s.stop.load()) break;
                continue;
            }
            ssize_t got = read(s.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            std::lock_guard<std::mutex> lock(s.mutex);
            s.tail.append(buffer, static_cast<size_t>(got));
            if (s.tail.size() > s.limit) s.tail.erase(0, s.tail.size() - s.limit);
        }
        close(s.fd);
        std::lock_guard<std::mutex> lock(s.mutex);
        s.done = true;
        s.ended.notify_all();
    }

    // After the child has ended: what is still in the pipe is read, then the
    // thread stops.
    void Finish() {
        if (finished) return;
        finished = true;
        state->stop.store(true);
        std::unique_lock<std::mutex> lock(state->mutex);
        state->ended.wait(lock, [this] { return state->done; });
    }

    std::string Tail() const {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->tail;
    }
};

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
    auto closeAll = [&] {
        for (int* p : {in, out, err})
            for (int k = 0; k < 2; ++k)
                if (p[k] >= 0) close(p[k]), p[k] = -1;
    };
    if ((options.pipe_stdin && pipe2(in, O_CLOEXEC) != 0) || (options.pipe_stdout && pipe2(out, O_CLOEXEC) != 0) ||
        (options.stderr_fd < 0 && pipe2(err, O_CLOEXEC) != 0)) {
        int saved = errno;
        closeAll();
        throw Failure(program_ + ": cannot create a pipe: " + Errno(saved));
    }
    // A larger pipe moves a big frame in fewer turns; the system may grant less.
    if (options.pipe_bytes > 0)
        for (int fd : {in[1], out[0]})
            if (fd >= 0) fcntl(fd, F_SETPIPE_SZ, static_cast<int>(options.pipe_bytes));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipe_stdin) posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.pipe_stdout) posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else if (options.stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stdout_fd, STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, options.stderr_fd >= 0 ? options.stderr_fd : err[1], STDERR_FILENO);
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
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
    if (rc != 0) {
        pid_ = -1;
        closeAll();
        if (rc == ENOENT)
            throw Failure(program_ + ": not found" + (options.install_hint.empty() ? "" : "; " + options.install_hint));
        throw Failure(program_ + ": cannot start: " + Errno(rc));
    }
    if (in[1] >= 0) {
        fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
        stdin_fd_ = in[1];
    }
    if (out[0] >= 0) {
        fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
        stdout_fd_ = out[0];
    }
    if (err[0] >= 0) stderr_ = std::make_unique<StderrReader>(err[0], options.stderr_tail_bytes);
}

ChildProcess::~ChildProcess() {
    CloseStdin();
    CloseStdout();
    if (pid_ > 0) Kill();
    if (stderr_) stderr_->Finish();
}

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
    CloseStdin();
    if (timed_out != nullptr) *timed_out = false;
    if (pid_ <= 0) return exit_;
    WorkClock clock(pid_, timeout, true, watched);
    // Waited for without reaping (WNOWAIT): it leaves the interrupt
    // handler's table before its process id can be reused.
    siginfo_t info = {};
    for (;;) {
        info.si_pid = 0;
        clock.Start();
        int r = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | (clock.unbounded() ? 0 : WNOHANG));
        if (r == 0 && info.si_pid == pid_) break;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Failure(program_ + ": cannot wait for it: " + Errno(errno));
        usleep(20000);
        if (clock.Count()) {
            if (timed_out != nullptr) *timed_out = true;
            Kill();
            return exit_;
        }
    }
    UnregisterChild(registry_slot_);
    registry_slot_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exit_.exited = WIFEXITED(status);
    exit_.code = exit_.exited ? WEXITSTATUS(status) : 0;
    exit_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid_;
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

std::string ChildProcess::StderrTail() const { return stderr_ ? stderr_->Tail() : std::string(); }

std::string ChildProcess::LastErrorLine() const {
    const std::string tail = StderrTail();
    std::string last;
    for (size_t start = 0; start < tail.size();) {
        size_t end = tail.find_first_of("\r\n", start);
        if (end == std::string::npos) end = tail.size();
        size_t b = tail.find_first_not_of(" \t", start);
        if (b != std::string::npos && b < end) {
            size_t e = end;
            while (e > b && (tail[e - 1] == ' ' || tail[e - 1] == '\t')) --e;
            last = tail.substr(b, e - b);
        }
        start = end + 1;
    }
    return last;
}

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
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

}  // namespace quadroll_cli
