// child_process.h - another program run from an argument vector, with its
// pipes watched so that neither side can block the other for ever.
//
// The work clock (work_clock.h) bounds the waits, the stderr tail
// (stderr_tail.h) keeps what the child says, program_lookup.h finds
// programs before they start.
//
// Start: argv[0] is looked up on PATH unless it holds a '/'; no shell sees
// the arguments. The child starts with default signal dispositions and an
// empty signal mask. Its stdin and stdout are either pipes (ChildOptions) or
// /dev/null; stdout may instead go to a file descriptor the caller owns.
// Its stderr is read, by a thread of ours, into a bounded in-memory tail
// (the last stderr_tail_bytes), so a chatty child never stalls and a full
// disk never loses its complaint; or, with stderr_fd, goes to a descriptor
// the caller owns. It may start in another folder (cwd) and with some
// variables of the environment set (environment, "NAME=value").
//
// Writes to its stdin and reads from its stdout wait at most `timeout` for
// the pipe to move while the child uses no CPU; a child that stops reading
// or writing and does nothing else is reported, not waited on for ever. Every limit counts only time the child could have
// worked: not while it is stopped (SIGSTOP), nor the time this program was
// stopped (Ctrl-Z and fg go on where they were). Starting a child with a stdin pipe sets SIGPIPE to
// be ignored in this process, so a closed pipe is an error, not death. Every running child is registered with
// interrupt_cleanup.h, so SIGINT, SIGTERM or any other ending signal kills it.
//
// The destructor of a child still running kills (SIGKILL) and reaps it.
// Throws EnvironmentFailure naming the program when it cannot be started:
// "PROG: not found; ..." (ENOENT) or "PROG: cannot start: REASON".
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quadroll_cli {

class StderrTail;

// Pipe capacity for raw video frames: the most Linux grants by default.
constexpr size_t kFramePipeBytes = size_t{1} << 20;

struct ChildOptions {
    bool pipe_stdin = false;   // Write()/CloseStdin() feed the child
    bool pipe_stdout = false;  // Read() takes what the child writes
    int stdout_fd = -1;        // when >= 0 (and no pipe), the child's stdout is a dup of this
    size_t stderr_tail_bytes = 8192;
    size_t pipe_bytes = 0;     // > 0: ask for stdin/stdout pipes this large (Linux caps it, 1 MiB by default)
    // Added to "not found" errors, e.g. "install Debian's ffmpeg package".
    std::string install_hint;
    int stderr_fd = -1;    // when >= 0, the child's stderr is a dup of this (no tail is kept)
    std::string cwd;       // empty: ours
    std::vector<std::string> environment;  // "NAME=value", each replacing NAME in ours
    bool own_process_group = false;  // a process group of its own (a job that can be stopped as one)
};

// How a child ended.
struct ChildExit {
    bool exited = false;  // else killed by `signal`
    int code = 0;
    int signal = 0;
    bool ok() const { return exited && code == 0; }
    std::string Describe() const;  // "exit code 1", "killed by signal 9"
};

// How a failed child is described in every message: "exit code 1: LAST
// LINE OF ITS STDERR", or just "exit code 1" when it said nothing.
std::string ExitDetail(const ChildExit& exit, const std::string& last_error_line);

// Throws `message` for a child that failed: an EnvironmentFailure when it
// was killed by a signal (by the system, or by us for stalling) or its
// complaint names a full disk or missing memory, else a Failure (it
// refused what it was given).
[[noreturn]] void ThrowChildFailure(const std::string& message, const ChildExit& exit,
                                    const std::string& last_error_line);

enum class PipeResult {
    kOk,       // all bytes moved
    kClosed,   // the child closed its end (stdin: stopped reading; stdout: end of data)
    kTimeout,  // the pipe did not move for `timeout`
};

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    const std::string& program() const { return program_; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

    // Writes all `size` bytes to the child's stdin. Each wait for room in the
    // pipe is bounded by `timeout`. Any other write error throws Failure.
    PipeResult Write(const void* data, size_t size, std::chrono::milliseconds timeout);
    // Reads exactly `size` bytes from the child's stdout, unless it ends
    // first (kClosed, *got tells how many came). Each wait is bounded.
    PipeResult Read(void* data, size_t size, size_t* got, std::chrono::milliseconds timeout);
    // Appends what the child writes to *out until it ends (kClosed), stalls
    // (kTimeout) or `limit` bytes have come (kOk): a short report's whole text.
    PipeResult ReadAll(std::string* out, size_t limit, std::chrono::milliseconds timeout);
    void CloseStdin();
    void CloseStdout();

    // Closes stdin, then waits for the child to end and reaps it. With a
    // finite timeout, a child that makes no progress for that long (uses no
    // CPU, and the file `watched`, when named, does not grow) is killed and
    // *timed_out (when given) set.
    ChildExit Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds::max(),
                   bool* timed_out = nullptr, const std::string& watched = {});
    // SIGKILL and reap; harmless when it has already ended.
    void Kill();
    // Whether it has ended (then Wait reaps it at once), without waiting.
    bool Ended();
    // Sends `signal` while it runs.
    void Signal(int signal);

    // The last bytes the child wrote to stderr, and the last non-empty line
    // of them (without its newline), empty when it wrote nothing.
    std::string StderrTail() const;
    std::string LastErrorLine() const;

private:
    std::string program_;
    pid_t pid_ = -1;
    // The child's id as spawned, never changed: the pipe waits, which a
    // reader thread may run while the owner reaps, watch it.
    pid_t spawned_ = -1;
    int registry_slot_ = -1;  // interrupt_cleanup.h
    int stdin_fd_ = -1;
    int stdout_fd_ = -1;
    ChildExit exit_;
    std::unique_ptr<quadroll_cli::StderrTail> stderr_;  // the class, not the method
};

// A child with a short report run to its end: its stdout (at most `limit`
// bytes), how it ended and the last line of its stderr. A child that stalls
// for `timeout` is killed and reported as timed_out.
struct ChildReport {
    std::string out;
    ChildExit exit;
    bool timed_out = false;
    std::string last_error_line;
};
ChildReport RunToEnd(const std::vector<std::string>& argv, ChildOptions options, size_t limit,
                     std::chrono::milliseconds timeout);

}  // namespace quadroll_cli
