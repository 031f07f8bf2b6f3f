// interrupt_cleanup.h - what an interrupt must undo before the program ends.
//
// InstallInterruptHandlers (once, early in main) catches SIGINT, SIGTERM and
// SIGHUP. The handler, using async-signal-safe calls only:
//   1. kills (SIGKILL) and reaps every registered child;
//   2. removes every registered temporary file;
//   3. removes every registered temporary folder with the files in it;
//   4. removes the registered folders this run created, when empty;
//   5. exits with 128 + the signal: 130 (INT), 143 (TERM), 129 (HUP).
// It also ignores SIGPIPE (a reader that went away is a write error, EPIPE)
// and SIGXFSZ (a file-size limit is a write error, EFBIG).
//
// Registrations are held in fixed tables (kMaxEntries each, paths shorter
// than kMaxPath), so the handler never allocates; a full table or a longer
// path throws Failure. Unregister before the thing is gone or kept, e.g.
// right after a successful rename into place. Owners are output_file.h and
// child_process.h; other code rarely needs these directly.
#pragma once

#include <sys/types.h>

#include <string>

namespace quadroll_cli {

constexpr int kMaxCleanupEntries = 256;
constexpr size_t kMaxCleanupPath = 4096;

enum class CleanupKind {
    kFile,           // unlink
    kFolderTree,     // unlink every entry in it, then rmdir (no subfolders)
    kCreatedFolder,  // rmdir, only succeeds when empty
};

void InstallInterruptHandlers();

// Each returns a slot id for the matching Unregister call.
int RegisterChild(pid_t pid);
void UnregisterChild(int slot);
int RegisterPath(CleanupKind kind, const std::string& path);
void UnregisterPath(int slot);

}  // namespace quadroll_cli
