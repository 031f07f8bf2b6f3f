#include "cli/plumbing/output_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/interrupt_cleanup.h"

namespace quadroll_cli {

namespace fs = std::filesystem;

namespace {

bool no_overwrite = false;

// rename(2) that never replaces `to`: 0, or -1 with errno (EEXIST: taken).
int RenameNoReplace(const char* from, const char* to) {
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}

mode_t Umask() {
    static const mode_t mask = [] {
        mode_t m = umask(0);
        umask(m);
        return m;
    }();
    return mask;
}

std::string ParentOf(const std::string& path) {
    std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// ".NAME.RANDOM.part" in the folder of `path`; NAME is cut short so the
// whole stays within the usual 255-byte name limit.
std::string TemporaryName(const std::string& path) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[12];
    size_t got = 0;
    while (got < sizeof random) {
        ssize_t n = getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Failure(path + ": cannot make a temporary name: " + Errno(errno));
        got += static_cast<size_t>(n);
    }
    std::string name = fs::path(path).filename().string().substr(0, 200);
    std::string result(1, '.');
    result += name;
    result += '.';
    for (unsigned char r : random) result += kLetters[r % (sizeof kLetters - 1)];
    result += ".part";
    return (fs::path(ParentOf(path)) / result).string();
}

// What an existing `path` is when it is neither a file, a link nor a
// folder; empty otherwise. A rename would silently put a regular file in
// place of a FIFO or a device, so those are refused instead.
const char* SpecialKind(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "";
}

void RefuseSpecial(const std::string& path) {
    const char* kind = SpecialKind(path);
    if (*kind) throw Failure(path + ": is " + kind + ", not a file");
}

// The lock file inside a temporary folder.
constexpr char kFolderLock[] = ".owner.lock";

// Takes the exclusive flock on `fd`, a temporary just made: true when held
// (or when the file system has no flock, so no one else can take it
// either); false when a cleaner took it first, which means the temporary
// is being removed and another name is needed.
bool LockNew(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    struct stat st;
    return fstat(fd, &st) != 0 || st.st_nlink > 0;
}

// Whether `name` has the form of our temporaries: ".NAME.RANDOM.part", the
// random part 12 letters or digits.
bool IsTemporaryName(const std::string& name) {
    constexpr size_t kRandom = 12, kSuffix = 5;  // ".part"
    if (name.size() < 1 + 1 + kRandom + kSuffix || name[0] != '.') return false;
    if (name.compare(name.size() - kSuffix, kSuffix, ".part") != 0) return false;
    const size_t dot = name.size() - kSuffix - kRandom - 1;
    if (name[dot] != '.') return false;
    for (size_t i = dot + 1; i < dot + 1 + kRandom; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Removes the temporaries in `folder` whose owner is gone (their lock can
// be taken), once per folder and run.
void RemoveAbandonedTemporaries(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (IsTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode)) continue;
        const std::string lockPath = isFolder ? path + "/" + kFolderLock : path;
        const int fd = open(lockPath.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;  // no lock file: not ours to judge
        struct stat locked;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &locked) == 0 && locked.st_nlink > 0) {
            if (isFolder) {
                std::error_code ec;
                for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
                    unlink(it->path().c_str());
                rmdir(path.c_str());
            } else {
                unlink(path.c_str());
            }
        }
        close(fd);
    }
}

void CheckFinalName(const std::string& path) {
    if (path.empty() || fs::path(path).filename().empty() || path.back() == '/')
        throw Failure((path.empty() ? std::string("''") : path) + ": names a folder, not a file");
}

// Writes all of `size` bytes; false with errno set on the first failure.
bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a new temporary beside `path` with `create` (>= 0 on success, else
// -1 and errno), trying fresh names while one exists. It is registered for
// cleanup before it exists, so an interrupt in between leaves nothing.
// Returns what `create` returned.
int CreateTemporary(const std::string& path, CleanupKind kind, std::string* temp, int* slot,
                    const std::function<int(const std::string&)>& create) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(path);
        int s = RegisterPath(kind, name);
        int r = create(name);
        if (r >= 0) {
            *temp = name;
            *slot = s;
            return r;
        }
        int saved = errno;
        UnregisterPath(s);
        if (saved == EEXIST) continue;
        ThrowForErrno(path + ": cannot write in folder " + ParentOf(path) + ": " + Errno(saved), saved);
    }
    throw Failure(path + ": cannot create a temporary: every name tried exists");
}

}  // namespace

CreatedFolders::~CreatedFolders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        rmdir(it->first.c_str());
        UnregisterPath(it->second);
    }
}

void CreatedFolders::Make(const std::string& folder, const std::string& for_path) {
    std::vector<fs::path> missing;
    for (fs::path p = fs::path(folder).lexically_normal(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        struct stat st;
        if (lstat(p.c_str(), &st) == 0 || p.filename() == "." || p.filename() == "..") break;
        missing.push_back(p);
        if (!p.has_parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        int slot = RegisterPath(CleanupKind::kCreatedFolder, it->string());
        if (mkdir(it->c_str(), 0777) != 0) {
            int saved = errno;
            UnregisterPath(slot);
            if (saved == EEXIST) continue;  // made meanwhile by someone else
            ThrowForErrno(for_path + ": cannot create folder " + it->string() + ": " + Errno(saved), saved);
        }
        made_.emplace_back(it->string(), slot);
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        throw Failure(for_path + ": cannot use folder " + folder + ": " + Errno(errno));
    if (!S_ISDIR(st.st_mode)) throw Failure(for_path + ": " + folder + " is not a folder");
}

void RequireOutputFolder(const std::string& path) {
    const std::string folder = ParentOf(path);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        const int saved = errno;
        if (saved == ENOENT) throw Failure(path + ": cannot write in folder " + folder + ": no such folder");
        throw Failure(path + ": cannot use folder " + folder + ": " + Errno(saved));
    }
    if (!S_ISDIR(st.st_mode)) throw Failure(path + ": " + folder + " is not a folder");
    RefuseSpecial(path);
}

void RequireOutputFolderOrItsParent(const std::string& path) {
    const std::string folder = ParentOf(path);
    struct stat st;
    if (lstat(folder.c_str(), &st) == 0 || errno != ENOENT) return RequireOutputFolder(path);
    const std::string parent = ParentOf(folder);
    if (stat(parent.c_str(), &st) != 0) {
        const int saved = errno;
        if (saved == ENOENT) throw Failure(path + ": cannot write in folder " + parent + ": no such folder");
        throw Failure(path + ": cannot use folder " + parent + ": " + Errno(saved));
    }
    if (!S_ISDIR(st.st_mode)) throw Failure(path + ": " + parent + " is not a folder");
}

void SetNoOverwrite(bool on) { no_overwrite = on; }

bool PathTaken(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void CreatedFolders::Keep() {
    for (auto& [path, slot] : made_) UnregisterPath(slot);
    made_.clear();
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    CheckFinalName(path);
    RequireOutputFolder(path);
    RemoveAbandonedTemporaries(ParentOf(path));
    fd_ = CreateTemporary(path, CleanupKind::kFile, &temp_, &slot_, [](const std::string& temp) {
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 && !LockNew(fd)) {
            close(fd);
            errno = EEXIST;  // a cleaner has it: another name
            return -1;
        }
        return fd;
    });
    // A second descriptor of the same open file keeps the lock after Close.
    lock_fd_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    fchmod(fd_, 0666 & ~Umask());
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !temp_.empty()) {
        unlink(temp_.c_str());
        UnregisterPath(slot_);
    }
    if (lock_fd_ >= 0) close(lock_fd_);
}

void OutputFile::Write(const void* data, size_t size) {
    if (fd_ < 0) throw Failure(path_ + ": cannot write: already closed");
    if (!WriteAll(fd_, data, size)) {
        const int saved = errno;
        ThrowForErrno(path_ + ": cannot write: " + Errno(saved), saved);
    }
    written_ += static_cast<int64_t>(size);
}

void OutputFile::Close() {
    if (fd_ < 0) return;
    struct stat st;
    bool sized = fstat(fd_, &st) == 0;
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        const int saved = errno;
        ThrowForErrno(path_ + ": cannot write: " + Errno(saved), saved);
    }
    if (sized && written_ > 0 && st.st_size != written_)
        throw EnvironmentFailure(path_ + ": cannot write: " + std::to_string(st.st_size) + " of " +
                                 std::to_string(written_) + " bytes reached the disk");
}

int64_t OutputFile::Size() const {
    struct stat st;
    if (stat(temp_.c_str(), &st) != 0) return -1;
    return st.st_size;
}

void OutputFile::Commit() {
    Close();
    RefuseSpecial(path_);  // made since the start?
    if ((no_overwrite ? RenameNoReplace(temp_.c_str(), path_.c_str()) : std::rename(temp_.c_str(), path_.c_str())) != 0) {
        int saved = errno;
        if (no_overwrite && saved == EEXIST) throw OutputExists(path_);
        if (saved == EISDIR) throw Failure(path_ + ": is a folder");
        throw Failure(path_ + ": cannot rename into place: " + Errno(saved));
    }
    committed_ = true;
    UnregisterPath(slot_);
    close(lock_fd_);
    lock_fd_ = -1;
}

TemporaryFolder::TemporaryFolder(const std::string& final_path) : final_(final_path) {
    CheckFinalName(final_path);
    RequireOutputFolder(final_path);
    RemoveAbandonedTemporaries(ParentOf(final_path));
    int lock = -1;
    CreateTemporary(final_path, CleanupKind::kFolderTree, &temp_, &slot_, [&lock](const std::string& temp) {
        // The folder is made and locked under a name no sweep looks at, then
        // renamed: a ".part" folder always has its lock. Ending signals wait
        // meanwhile, so an interrupt never leaves the other name behind.
        HeldSignals held;
        const std::string staging = temp.substr(0, temp.size() - 5) + ".new";
        if (mkdir(staging.c_str(), 0700) != 0) return -1;
        const std::string lockPath = staging + "/" + kFolderLock;
        lock = open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int saved = errno;
        if (lock >= 0) {
            flock(lock, LOCK_EX | LOCK_NB);  // no one else can see it yet; without flock, no one can take it either
            if (RenameNoReplace(staging.c_str(), temp.c_str()) == 0) return 0;
            saved = errno;
            unlink(lockPath.c_str());
            close(lock);
            lock = -1;
        }
        rmdir(staging.c_str());
        errno = saved;
        return -1;
    });
    lock_fd_ = lock;
}

TemporaryFolder::~TemporaryFolder() {
    if (!committed_ && !temp_.empty()) {
        // Error codes, not exceptions: this runs in a destructor.
        std::error_code ec;
        for (fs::directory_iterator it(temp_, ec), end; !ec && it != end; it.increment(ec))
            unlink(it->path().c_str());
        rmdir(temp_.c_str());
        UnregisterPath(slot_);
    }
    if (lock_fd_ >= 0) close(lock_fd_);
}

std::string TemporaryFolder::FilePath(const std::string& name) const { return temp_ + "/" + name; }

void TemporaryFolder::WriteFile(const std::string& name, const void* data, size_t size) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw Failure(final_ + ": bad file name '" + name + "'");
    std::string path = FilePath(name);
    // Errors name the file where it was going to be.
    const std::string shown = (fs::path(final_).parent_path() / name).string();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666 & ~Umask());
    if (fd < 0) {
        const int saved = errno;
        ThrowForErrno(shown + ": cannot write: " + Errno(saved), saved);
    }
    bool ok = WriteAll(fd, data, size);
    int saved = errno;
    struct stat st;
    if (ok && (fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(size))) ok = false, saved = EIO;
    if (close(fd) != 0 && ok) ok = false, saved = errno;
    if (!ok) ThrowForErrno(shown + ": cannot write: " + Errno(saved), saved);
}

namespace {

// What one rename into place did, so that it can be undone.
struct Move {
    std::string from, to;  // inside the temporary folder -> into place
    std::string kept;      // the file `to` held before, kept inside the folder; empty: `to` was new
    bool exchanged = false;  // kept by swapping it with `from` (renameat2) instead of a hard link
    bool done = false;
};

// Keeps what `move.to` holds (a file or a link to one) under `keep`, then
// puts `move.from` there. Returns 0, or the errno of the step that failed.
int MoveIntoPlace(Move& move, const std::string& keep) {
    struct stat st;
    if (no_overwrite) {
        // Nothing is replaced, so nothing needs keeping: taken is EEXIST.
        if (RenameNoReplace(move.from.c_str(), move.to.c_str()) != 0) return errno;
        move.done = true;
        return 0;
    }
    if (lstat(move.to.c_str(), &st) == 0) {
        if (link(move.to.c_str(), keep.c_str()) == 0) {
            move.kept = keep;
        } else if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP) {
            // No hard links here: swap the two, which keeps the old one inside.
            if (syscall(SYS_renameat2, AT_FDCWD, move.from.c_str(), AT_FDCWD, move.to.c_str(), RENAME_EXCHANGE) != 0)
                return errno;
            move.kept = move.from;
            move.exchanged = move.done = true;
            return 0;
        } else {
            return errno;
        }
    } else if (errno != ENOENT) {
        return errno;
    }
    if (std::rename(move.from.c_str(), move.to.c_str()) != 0) return errno;
    move.done = true;
    return 0;
}

// Puts back what the moves replaced, last first; the new files go back
// into the folder, which its owner removes. Returns what could not be put back.
std::string Undo(std::vector<Move>& moves) {
    std::string lost;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if (!it->done) continue;
        bool ok = it->kept.empty() ? std::rename(it->to.c_str(), it->from.c_str()) == 0
                                   : std::rename(it->kept.c_str(), it->to.c_str()) == 0;
        if (!ok) lost += (lost.empty() ? "" : ", ") + it->to;
    }
    return lost;
}

}  // namespace

void TemporaryFolder::CommitFiles(const std::vector<std::pair<std::string, std::string>>& moves) {
    // Every destination is looked at before anything moves: a folder in the
    // way, or a folder we cannot write in, fails the whole set untouched.
    for (const auto& [name, to] : moves) {
        struct stat st;
        if (no_overwrite && lstat(to.c_str(), &st) == 0) throw OutputExists(to);
        if (lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw Failure(to + ": is a folder");
        RefuseSpecial(to);
        const std::string parent = ParentOf(to);
        if (access(parent.c_str(), W_OK | X_OK) != 0)
            throw Failure(to + ": cannot write in folder " + parent + ": " + Errno(errno));
    }
    std::vector<Move> done;
    done.reserve(moves.size());
    {
        // A signal during the renames waits for them, and then for them to
        // be undone: the folder ends with all of the old files or all of the new.
        std::optional<HeldSignals> held(std::in_place);
        std::string failure, taken;
        for (size_t i = 0; i < moves.size() && failure.empty(); ++i) {
            done.push_back(Move{FilePath(moves[i].first), moves[i].second, {}, false, false});
            int error = MoveIntoPlace(done.back(), FilePath(".kept." + std::to_string(i)));
            if (error == EEXIST && no_overwrite) failure = taken = moves[i].second;
            else if (error == EISDIR || error == ENOTEMPTY) failure = moves[i].second + ": is a folder";
            else if (error != 0) failure = moves[i].second + ": cannot rename into place: " + Errno(error);
        }
        const bool interrupted = failure.empty() && held->Pending();
        if (!failure.empty() || interrupted) {
            const std::string lost = Undo(done);
            if (interrupted) failure = final_ + ": interrupted while putting the files in place; the old ones are back";
            if (!lost.empty()) failure += "; could not put back the old " + lost;
            held.reset();  // the interrupt handler takes over here, and removes the folder
            if (!taken.empty() && lost.empty()) throw OutputExists(taken);
            throw Failure(failure);
        }
        committed_ = true;
    }
    std::error_code ec;
    for (fs::directory_iterator it(temp_, ec), end; !ec && it != end; it.increment(ec)) unlink(it->path().c_str());
    rmdir(temp_.c_str());
    UnregisterPath(slot_);
}

}  // namespace quadroll_cli
