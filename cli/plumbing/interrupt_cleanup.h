// interrupt_cleanup.h - what an interrupt must undo before the program ends.
//
// InstallInterruptHandlers (once, early in main) catches every signal whose
// default would end the program without a core: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF and SIGIO
// (kEndingSignals). The handler, using async-signal-safe calls only:
//   1. kills (SIGKILL) and reaps every registered child;
//   2. removes every registered temporary file;
//   3. removes every registered temporary folder with the files in it
//      (one may sit inside another);
//   4. removes the registered folders this run created, when empty;
//   5. with --json, writes the run's JSON line to stdout (status "signal",
//      the exit code, the seconds run, "ended by signal N"), when one was
//      armed (ArmInterruptReport), so a batch log has a line for every job;
//   6. exits with 128 + the signal: 130 (INT), 143 (TERM), 129 (HUP), 131
//      (QUIT), 138 (USR1), ...
// It also ignores SIGPIPE (a reader that went away is a write error, EPIPE)
// and SIGXFSZ (a file-size limit is a write error, EFBIG), so neither ends
// the program.
//
// HeldSignals holds the ending signals back on the calling thread for its
// lifetime: a commit of several files runs under it and, when Pending()
// says one came meanwhile, undoes itself before letting it through. Threads
// other than the main one start with them held (StartWithSignalsHeld), so
// the handler always runs on the main thread.
//
// Registrations are held in fixed tables (kMaxEntries each, paths shorter
// than kMaxPath), so the handler never allocates; a full table or a longer
// path throws Failure. Unregister before the thing is gone or kept, e.g.
// right after a successful rename into place. Owners are output_file.h and
// child_process.h; other code rarely needs these directly.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

namespace quadroll_cli {

constexpr int kMaxCleanupEntries = 256;
constexpr size_t kMaxCleanupPath = 4096;

enum class CleanupKind {
    kFile,           // unlink
    kFolderTree,     // unlink every entry in it, then rmdir (no subfolders)
    kCreatedFolder,  // rmdir, only succeeds when empty
};

inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1,
                                         SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGIO};

void InstallInterruptHandlers();
// kEndingSignals as a set.
sigset_t EndingSignalSet();

class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    // Whether an ending signal is waiting for this hold to end.
    bool Pending() const;

private:
    sigset_t old_;
};

// A thread running `run`, started with the ending signals held.
template <typename F>
std::thread StartWithSignalsHeld(F&& run) {
    HeldSignals held;
    return std::thread(std::forward<F>(run));
}
// The same, detached before the signals are let through again, so the
// handler never finds a thread half set up.
template <typename F>
void DetachWithSignalsHeld(F&& run) {
    HeldSignals held;
    std::thread(std::forward<F>(run)).detach();
}

// The JSON line the handler writes: `before_code` up to the exit code's
// value, `after_code` from the comma after it up to the seconds' value; the
// handler adds the code, the seconds since InstallInterruptHandlers and the
// reason. Copied into fixed buffers (a line longer than kMaxCleanupPath
// leaves none armed); arming again replaces the line; main thread only.
void ArmInterruptReport(const std::string& before_code, const std::string& after_code);

// Each returns a slot id for the matching Unregister call.
int RegisterChild(pid_t pid);
void UnregisterChild(int slot);
int RegisterPath(CleanupKind kind, const std::string& path);
void UnregisterPath(int slot);

}  // namespace quadroll_cli
