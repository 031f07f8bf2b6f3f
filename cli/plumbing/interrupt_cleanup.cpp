/*
 * Undoes what a run leaves behind when an ending signal arrives, and then ends the program. Two
 * fixed tables are shared between normal code and the handler, OnInterrupt. Registering claims a
 * free slot as busy, fills it and only then marks it live; unregistering goes back through busy,
 * so the handler passes over half-written slots. InstallInterruptHandlers also sets the start time
 * that WriteReport measures from. HeldSignals delays the handler on its thread while several steps
 * must count as one.
 */
#include "cli/plumbing/interrupt_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "cli/plumbing/cli_error.h"

namespace quadroll_cli {

namespace {

// A slot is free (0), being filled or emptied (1), or live (2); the
// handler only looks at live slots.
enum : int { kFree = 0, kBusy = 1, kLive = 2 };

struct ChildSlot {
    std::atomic<int> state{kFree};
    std::atomic<pid_t> pid{0};
};

struct PathSlot {
    std::atomic<int> state{kFree};
    CleanupKind kind = CleanupKind::kFile;
    char path[kMaxCleanupPath] = {};
};

ChildSlot g_children[kMaxCleanupEntries];
PathSlot g_paths[kMaxCleanupEntries];

// Two buffers, so that a signal arriving while one is filled still finds
// the other whole; `g_report` is the one to write, or -1.
struct ReportLine {
    char before[kMaxCleanupPath];
    char after[kMaxCleanupPath];
};
ReportLine g_lines[2];
std::atomic<int> g_report{-1};
timespec g_started = {};

template <typename Slot>
int Claim(Slot* slots) {
    for (int i = 0; i < kMaxCleanupEntries; ++i) {
        int expected = kFree;
        // The exchange succeeds for one caller alone, so two threads cannot get the same slot; the
        // caller must then fill it and set it live.
        if (slots[i].state.compare_exchange_strong(expected, kBusy)) return i;
    }
    throw Failure("too many temporary files or programs at once (the limit is " + std::to_string(kMaxCleanupEntries) +
                  ")");
}

// getdents64 instead of readdir: the handler may not allocate.
void RemoveTree(const char* folder) {
    int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    alignas(8) static char buffer[8192];
    for (;;) {
        long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            // Laid out like the kernel's records: the name begins after 8 + 8 + 2 + 1 = 19 bytes,
            // and reclen leads to the next record, as their lengths differ.
            struct Entry {
                uint64_t ino;
                int64_t off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
            const char* name = buffer + at + offsetof(Entry, name);
            // Skips exactly "." and ".."; names such as ".x" and "..x" are removed. With flag 0 a
            // subfolder is not removed, and the rmdir below then fails too.
            if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))) unlinkat(dir, name, 0);
            at += entry->reclen;
        }
    }
    close(dir);
    rmdir(folder);
}

void WriteAll(const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void WriteText(const char* text) { WriteAll(text, std::strlen(text)); }

// snprintf is not async-signal-safe.
void WriteNumber(unsigned long long value, int min_digits = 1) {
    char digits[24];
    int n = 0;
    do {
        // Fills from the back, as the lowest digit comes first: 7 with min_digits 3 puts '7', '0',
        // '0' at indexes 23, 22 and 21 and writes "007".
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < min_digits);
    WriteAll(digits + sizeof digits - n, static_cast<size_t>(n));
}

void WriteReport(int signal_number) {
    const int which = g_report.load();
    if (which < 0) return;
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 10.9 s to 12.1 s is 2000 - 800 = 1200 ms, written
    // as "1.200".
    long long ms = (now.tv_sec - g_started.tv_sec) * 1000LL + (now.tv_nsec - g_started.tv_nsec) / 1000000;
    if (ms < 0) ms = 0;
    WriteText(g_lines[which].before);
    WriteNumber(static_cast<unsigned long long>(128 + signal_number));
    WriteText(g_lines[which].after);
    WriteNumber(static_cast<unsigned long long>(ms / 1000));
    WriteText(".");
    WriteNumber(static_cast<unsigned long long>(ms % 1000), 3);
    WriteText(",\"reason\":\"ended by signal ");
    WriteNumber(static_cast<unsigned long long>(signal_number));
    WriteText("\"}\n");
}

void OnInterrupt(int signal_number) {
    // Children go first, so that they cannot write into the files and folders being removed below.
    for (ChildSlot& child : g_children) {
        if (child.state.load() != kLive) continue;
        pid_t pid = child.pid.load();
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (PathSlot& slot : g_paths)
        if (slot.state.load() == kLive && slot.kind == CleanupKind::kFile) unlink(slot.path);
    // A temporary folder may hold another's (the demo's holds the clip's):
    // a second pass removes the outer one once the inner one is gone.
    for (int pass = 0; pass < 2; ++pass)
        for (PathSlot& slot : g_paths)
            if (slot.state.load() == kLive && slot.kind == CleanupKind::kFolderTree) RemoveTree(slot.path);
    // Created folders nest; each pass removes the innermost ones left.
    for (int pass = 0; pass < 64; ++pass) {
        // With a, a/b and a/b/c in that slot order, pass one removes a/b/c, pass two a/b, pass
        // three a, and a fourth finds nothing and stops.
        bool removed = false;
        for (PathSlot& slot : g_paths)
            if (slot.state.load() == kLive && slot.kind == CleanupKind::kCreatedFolder && rmdir(slot.path) == 0) {
                slot.state.store(kFree);
                removed = true;
            }
        if (!removed) break;
    }
    WriteReport(signal_number);
    // exit would run atexit handlers and static destructors, which a signal handler must not do.
    _exit(128 + signal_number);
}

}  // namespace

sigset_t EndingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    return set;
}

void InstallInterruptHandlers() {
    clock_gettime(CLOCK_MONOTONIC, &g_started);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    // Holds back the other ending signals while the handler runs, so a SIGTERM after a SIGINT
    // cannot start the cleanup again inside itself.
    action.sa_mask = EndingSignalSet();
    for (int s : kEndingSignals) sigaction(s, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

HeldSignals::HeldSignals() {
    const sigset_t block = EndingSignalSet();
    pthread_sigmask(SIG_BLOCK, &block, &old_);
}

// Restores the mask it found rather than unblocking, so an inner hold ends without releasing what
// an outer one still holds.
HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

bool HeldSignals::Pending() const {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // A signal that was blocked before this hold is not counted, since ending the hold would not
    // let it through.
    for (int s : kEndingSignals)
        if (sigismember(&pending, s) == 1 && sigismember(&old_, s) != 1) return true;
    return false;
}

void ArmInterruptReport(const std::string& before_code, const std::string& after_code) {
    if (before_code.size() >= kMaxCleanupPath || after_code.size() >= kMaxCleanupPath) {
        g_report.store(-1);
        return;
    }
    // -1 and 1 lead to buffer 0, and 0 leads to 1, so the line being filled is not the one the
    // handler would write; the store at the end switches over.
    const int next = g_report.load() == 0 ? 1 : 0;
    std::memcpy(g_lines[next].before, before_code.c_str(), before_code.size() + 1);
    std::memcpy(g_lines[next].after, after_code.c_str(), after_code.size() + 1);
    g_report.store(next);
}

int RegisterChild(pid_t pid) {
    int slot = Claim(g_children);
    g_children[slot].pid.store(pid);
    g_children[slot].state.store(kLive);
    return slot;
}

void UnregisterChild(int slot) {
    if (slot < 0) return;
    // Busy comes before the pid is cleared: kill with pid 0 would strike our own process group if
    // the handler found a live slot holding 0.
    g_children[slot].state.store(kBusy);
    g_children[slot].pid.store(0);
    g_children[slot].state.store(kFree);
}

int RegisterPath(CleanupKind kind, const std::string& path) {
    if (path.size() >= kMaxCleanupPath)
        throw Failure(path.substr(0, 80) + "...: path too long (the limit is " + std::to_string(kMaxCleanupPath - 1) +
                      " bytes)");
    // Claimed after the length check, so a path that is too long leaves no slot stuck as busy.
    int slot = Claim(g_paths);
    g_paths[slot].kind = kind;
    std::memcpy(g_paths[slot].path, path.c_str(), path.size() + 1);
    g_paths[slot].state.store(kLive);
    return slot;
}

// Only forgets the path; the file or folder itself stays.
void UnregisterPath(int slot) {
    if (slot < 0) return;
    g_paths[slot].state.store(kBusy);
    g_paths[slot].path[0] = 0;
    g_paths[slot].state.store(kFree);
}

}  // namespace quadroll_cli
