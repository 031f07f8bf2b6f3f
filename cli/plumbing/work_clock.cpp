/*
 * Measures how long a child process has gone without working, and bounds a wait on a descriptor by
 * that. A caller loops over Start, a wait of NextWait milliseconds, and Count, which adds the time
 * passed to counted_ and tells when the limit is spent. With progress on, Count compares a new
 * Sample of CPU ticks and file size with the stored one and starts again from zero if they differ.
 * WaitReady is this loop around poll, with a fresh clock for each call.
 */
#include "cli/plumbing/work_clock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cli/plumbing/cli_error.h"

namespace quadroll_cli {

using Clock = std::chrono::steady_clock;

bool ReadProcessStat(pid_t pid, char* state, unsigned long long* ticks) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    // One byte is held back for the terminator that the string functions below need.
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = 0;
    // "PID (NAME) S ...": the name may hold anything, so fields count from its last ')'.
    const char* p = std::strrchr(text, ')');
    if (p == nullptr || p[1] != ' ') return false;
    *state = p[2];
    // The starred fields in the scan are skipped and not counted, so a result of 4 means that all
    // four times were read.
    unsigned long long utime = 0, stime = 0, cutime = 0, cstime = 0;
    // After the state: ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime.
    if (std::sscanf(p + 3, "%*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %llu %llu", &utime, &stime, &cutime,
                    &cstime) != 4)
        return false;
    *ticks = utime + stime + cutime + cstime;
    return true;
}

WorkClock::WorkClock(pid_t pid, std::chrono::milliseconds limit, bool progress, std::string watched)
    : pid_(pid), limit_(limit), progress_(progress), watched_(std::move(watched)) {
    // Takes the baseline now, so that CPU time used before the clock existed does not pass for
    // progress.
    Sample(&ticks_, &size_);
}

int WorkClock::NextWait() const {
    if (unbounded()) return -1;
    auto left = limit_ - counted_;
    // With 1000 ms left the wait is 200, with 50 left it is 50, and an overrun gives 0 rather than
    // a negative number, which poll would take as no limit.
    return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(left.count(), kSlice.count())));
}

void WorkClock::Start() { mark_ = Clock::now(); }

bool WorkClock::Count() {
    if (unbounded()) return false;
    if (limit_.count() == 0) return true;
    const Clock::time_point now = Clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - mark_);
    mark_ = now;
    // If this program was stopped for 5 s, the slice still counts as 300 ms at most.
    elapsed = std::min(elapsed, kSlice + std::chrono::milliseconds(100));
    char state = 0;
    unsigned long long ticks = 0;
    const bool known = ReadProcessStat(pid_, &state, &ticks);
    int64_t size = -1;
    if (progress_) Sample(&ticks, &size);
    // Any difference restarts the count, not just growth. When the child's stat becomes unreadable
    // its ticks drop to 0, which can restart the count once; after that it runs on to the limit.
    if (progress_ && (ticks != ticks_ || size != size_)) {
        ticks_ = ticks, size_ = size;
        counted_ = std::chrono::milliseconds(0);
        return false;
    }
    // An unreadable state counts as time passed, so a vanished child cannot keep the wait going
    // for ever.
    if (!(known && (state == 'T' || state == 't'))) counted_ += elapsed;
    return counted_ >= limit_;
}

void WorkClock::Sample(unsigned long long* ticks, int64_t* size) const {
    char state = 0;
    if (!ReadProcessStat(pid_, &state, ticks)) *ticks = 0;
    struct stat st;
    *size = !watched_.empty() && stat(watched_.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool WaitReady(int fd, short events, pid_t pid, std::chrono::milliseconds timeout) {
    WorkClock clock(pid, timeout, true);
    for (;;) {
        pollfd p{fd, events, 0};
        clock.Start();
        int n = poll(&p, 1, clock.NextWait());
        // poll also returns a positive number for a hang-up or error on fd, so true does not
        // promise data.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) throw Failure("poll: " + Errno(errno));
        if (clock.Count()) return false;
    }
}

}  // namespace quadroll_cli
