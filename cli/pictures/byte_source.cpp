/*
 * Vets a picture file on its open descriptor, then serves its bytes through one offset that works
 * alike for files and memory. For a file, Read and Seek move offset_ together with the
 * descriptor's own position, so nothing else may move that descriptor. Both keep offset_ between 0
 * and size_.
 */
#include "cli/pictures/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/picture_limits.h"
#include "cli/plumbing/cli_error.h"

namespace quadroll_cli {

using quadroll_common::kMaxInputBytes;

ByteSource::ByteSource(std::string name, int fd, int64_t size) : name_(std::move(name)), fd_(fd), size_(size) {}

// The bytes are not copied, so they must outlive this object. fd_ stays -1, and the destructor
// then closes nothing.
ByteSource::ByteSource(std::string name, const uint8_t* data, size_t size)
    : name_(std::move(name)), memory_(true), data_(data), size_(static_cast<int64_t>(size)) {}

ByteSource::~ByteSource() {
    if (fd_ >= 0) close(fd_);
}

size_t ByteSource::Read(void* data, size_t size) {
    // Cuts the request to what is left: at offset 90 of 100, a request for 20 becomes 10.
    size = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), size_ - offset_));
    if (memory_) {
        if (size > 0) std::memcpy(data, data_ + offset_, size);
        offset_ += static_cast<int64_t>(size);
        return size;
    }
    auto* p = static_cast<uint8_t*>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd_, p + got, size - got);
        // A signal interrupted the call before any byte arrived, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Failure(name_ + ": cannot read: " + Errno(errno));
        if (n == 0) break;  // shrank while we read
        got += static_cast<size_t>(n);
    }
    offset_ += static_cast<int64_t>(got);
    // The file ended before the size it had when opened; lowering size_ makes later calls agree on
    // the new end.
    if (got < size) size_ = offset_;
    return got;
}

bool ByteSource::Seek(int64_t offset) {
    // An offset equal to size_ is accepted, and the next Read then returns 0.
    if (offset < 0 || offset > size_) return false;
    if (!memory_ && lseek(fd_, offset, SEEK_SET) < 0)
        throw Failure(name_ + ": cannot read: " + Errno(errno));
    offset_ = offset;
    return true;
}

std::unique_ptr<ByteSource> OpenPictureFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int saved = errno;
        if (saved == ENOENT) throw Failure(path + ": no such file");
        throw Failure(path + ": cannot read: " + Errno(saved));
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // Saved first, because close may change errno.
        int saved = errno;
        close(fd);
        throw Failure(path + ": cannot read: " + Errno(saved));
    }
    // The kind comes from the descriptor, not the path, so what is checked is the very file that
    // will be read.
    const char* kind = S_ISDIR(st.st_mode)    ? "is a folder, not a picture"
                       : S_ISFIFO(st.st_mode) ? "is a FIFO, not a picture file"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "is a device, not a picture file"
                       : S_ISSOCK(st.st_mode) ? "is a socket, not a picture file"
                       : !S_ISREG(st.st_mode) ? "is not a regular file"
                                              : nullptr;
    std::string problem = kind != nullptr ? kind : "";
    if (problem.empty() && st.st_size == 0) problem = "not a picture (empty file)";
    if (problem.empty() && st.st_size > kMaxInputBytes)
        problem = "file too large (" + std::to_string(st.st_size) + " bytes; a picture file may have at most " +
                  std::to_string(kMaxInputBytes >> 20) + " MiB)";
    if (!problem.empty()) {
        // No ByteSource owns the descriptor yet, so it has to be closed by hand before the throw.
        close(fd);
        throw Failure(path + ": " + problem);
    }
    // Regular files never block; reads from here on are plain.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<ByteSource>(path, fd, static_cast<int64_t>(st.st_size));
}

}  // namespace quadroll_cli
