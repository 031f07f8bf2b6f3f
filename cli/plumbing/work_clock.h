// work_clock.h - how long a child could have worked, for the limits that
// end a stalled child (child_process.h).
//
// A WorkClock counts wall time in short slices between Start and Count. A
// slice that took far longer than asked (this program was stopped, as by
// Ctrl-Z, and continued) counts only as long as asked; a slice in which the
// child is stopped (SIGSTOP, state T or t in /proc) counts nothing. With
// `progress`, CPU time used by the child (its own and its reaped
// children's), or the file `watched` growing, starts the count again: a
// child busy on the CPU is working, not stalled. The limit
// std::chrono::milliseconds::max() never runs out; 0 is out at once.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace quadroll_cli {

// The state letter and CPU ticks (its own and its reaped children's) of
// process `pid`, from /proc; false when it cannot be read.
bool ReadProcessStat(pid_t pid, char* state, unsigned long long* ticks);

class WorkClock {
public:
    static constexpr std::chrono::milliseconds kSlice{200};

    WorkClock(pid_t pid, std::chrono::milliseconds limit, bool progress = false, std::string watched = {});
    bool unbounded() const { return limit_ == std::chrono::milliseconds::max(); }
    // Milliseconds to wait before the next Count: at most a slice; -1 unbounded.
    int NextWait() const;
    void Start();
    // Counts the time since Start (or the last Count); true once the limit is used up.
    bool Count();

private:
    void Sample(unsigned long long* ticks, int64_t* size) const;

    pid_t pid_;
    std::chrono::milliseconds limit_;
    bool progress_;
    std::string watched_;
    std::chrono::milliseconds counted_{0};
    unsigned long long ticks_ = 0;
    int64_t size_ = -1;
    std::chrono::steady_clock::time_point mark_ = std::chrono::steady_clock::now();
};

// Waits until `fd` is ready for `events`; false when the child `pid` could
// have moved the pipe for `timeout` and did not (a WorkClock with
// progress). A child may be busy before it reads or writes again (ffprobe
// counting a long file's packets, an encoder on a large frame, a loaded
// machine), so while it uses CPU the wait goes on. Throws Failure when poll fails.
bool WaitReady(int fd, short events, pid_t pid, std::chrono::milliseconds timeout);

}  // namespace quadroll_cli
