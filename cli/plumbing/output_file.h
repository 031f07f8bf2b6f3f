// output_file.h - files that appear whole or not at all.
//
// OutputFile creates a temporary beside its final path, in the same folder
// so the final rename stays on one file system: a hidden
// ".NAME.RANDOM.part", created exclusively (O_CREAT | O_EXCL | O_NOFOLLOW)
// under an unpredictable name, so a planted file or link is never opened.
// The temporary is registered with interrupt_cleanup.h from before it
// exists until it is renamed or removed. Writes are checked one by one and
// the size on disk is checked on Close, so a full disk ("No space left on
// device") or a file-size limit ("File too large") is an error naming the
// final path. The caller checks the content (Close, then look), and Commit
// renames it into place; that rename is the only time an existing path is
// written. An uncommitted OutputFile removes its temporary when destroyed.
//
// TemporaryFolder is the same for many files: a hidden ".NAME.RANDOM.part"
// folder (mode 0700) beside a final path; its files are renamed into place
// together by CommitFiles (all or none: afterwards the destinations hold
// exactly the old files or exactly the new ones). Destroyed uncommitted,
// it is removed with every file in it.
//
// Neither creates a folder: the final path's folder must exist
// (RequireOutputFolder, which the commands also call before any work), so
// a mistyped -o is an error, not a new folder tree. The final file gets mode 0666 less the umask, as a plain open would give.
// A final path that is a FIFO, a device or a socket is refused ("PATH: is
// a FIFO, not a file"), by RequireOutputFolder and again just before the
// rename, which would otherwise replace it with a regular file.
// Errors throw Failure naming the final path (EnvironmentFailure for a
// full disk, a quota or a file-size limit).
//
// A run killed outright (SIGKILL, a lost machine) cannot remove its
// temporaries, so each one is held by its owner with an exclusive flock
// (a file: on the file itself; a folder: on ".owner.lock" inside it) for as
// long as it exists, and the first OutputFile or TemporaryFolder a run
// makes in a folder removes the temporaries there whose lock it can take:
// their owner is gone. A live run's lock cannot be taken, whatever its pid
// namespace or machine (where the file system has flock). A folder is
// locked before it takes its ".part" name, so one without ".owner.lock"
// (an older version's) is left alone; a file locked a moment after it is
// made, and one not locked by then is its owner's to give up.
//
// SetNoOverwrite(true) (-n): no commit replaces an existing path; one that
// finds its destination taken (made meanwhile by another run) puts nothing
// in place and throws OutputExists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quadroll_cli {

// Throws Failure "PATH: cannot write in folder F: no such folder" (or F is
// not a folder) unless the folder `path` goes in exists, and "PATH: is a
// FIFO, not a file" when `path` is a FIFO, a device or a socket.
void RequireOutputFolder(const std::string& path);

// RequireOutputFolder for a path whose own folder may still be missing
// (a sequence's frames/ in frames/%04d.png, made as it is written): that
// folder, when missing, must go in a folder that exists. Errors name `path`.
void RequireOutputFolderOrItsParent(const std::string& path);

void SetNoOverwrite(bool on);
// Whether something (a file, a folder, a link) is at `path`.
bool PathTaken(const std::string& path);

// Folders made on the way to a path (the demo's output folder), removed in reverse order (when empty)
// on destruction unless kept.
class CreatedFolders {
public:
    CreatedFolders() = default;
    ~CreatedFolders();
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;

    // Makes `folder` and every missing folder above it. `for_path` names
    // what they are for in errors.
    void Make(const std::string& folder, const std::string& for_path);
    void Keep();

private:
    std::vector<std::pair<std::string, int>> made_;  // path, cleanup slot
};

class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    const std::string& temp_path() const { return temp_; }
    // Open for writing on the temporary until Close (e.g. a child's stdout).
    int fd() const { return fd_; }

    void Write(const void* data, size_t size);
    void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
    // Flushes and closes; throws when the file on disk is shorter than what
    // Write was given. Harmless when already closed.
    void Close();
    // Bytes in the temporary now (whoever wrote them).
    int64_t Size() const;
    // Closes if open, then renames the temporary into place.
    void Commit();

private:
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int lock_fd_ = -1;  // holds the temporary's flock until it is renamed or removed
    int slot_ = -1;
    int64_t written_ = 0;
    bool committed_ = false;
};

class TemporaryFolder {
public:
    // A new empty folder beside `final_path` (in its parent folder).
    explicit TemporaryFolder(const std::string& final_path);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& final_path() const { return final_; }
    const std::string& path() const { return temp_; }
    // `name` inside the folder (a plain file name, no '/').
    std::string FilePath(const std::string& name) const;
    // Writes the new file `name` inside, whole and checked.
    void WriteFile(const std::string& name, const void* data, size_t size);
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFile(name, bytes.data(), bytes.size());
    }
    // Renames each (name inside, destination path) pair into place, all or
    // none: every destination is checked first (a folder in the way, a
    // folder we cannot write in), each file replaced is kept inside the
    // folder (a hard link, else a swap by renameat2 RENAME_EXCHANGE) until
    // every rename has succeeded, and when one fails, or an ending signal
    // arrives meanwhile (it is held back for the renames), the old files are
    // put back and Failure is thrown (or the signal's cleanup runs). The
    // folder is then removed with what is left in it.
    void CommitFiles(const std::vector<std::pair<std::string, std::string>>& moves);

private:
    std::string final_;
    std::string temp_;
    int lock_fd_ = -1;  // ".owner.lock" inside, flocked
    int slot_ = -1;
    bool committed_ = false;
};

}  // namespace quadroll_cli
