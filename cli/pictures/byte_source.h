// byte_source.h - the bytes of a picture file, read in order and in pieces.
//
// OpenPictureFile refuses, before reading anything, what is not a regular
// file (a folder, FIFO, device or socket; opened without blocking, so a
// FIFO with no writer cannot hang us), an empty file and a file larger than
// kMaxInputBytes. A ByteSource over memory serves the fuzzer and tests.
// Read returns fewer bytes only at the end; a read error throws Failure
// naming the file. Decoders see the size up front, so they can refuse a
// truncated file from its header alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quadroll_cli {

class ByteSource {
public:
    // Takes ownership of `fd`.
    ByteSource(std::string name, int fd, int64_t size);
    ByteSource(std::string name, const uint8_t* data, size_t size);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    const std::string& name() const { return name_; }
    int64_t size() const { return size_; }
    int64_t offset() const { return offset_; }

    // Up to `size` bytes; fewer only at the end of the file.
    size_t Read(void* data, size_t size);
    // Moves to byte `offset`; false when it lies beyond the end.
    bool Seek(int64_t offset);
    bool Skip(int64_t count) { return count >= 0 && Seek(offset_ + count); }

private:
    std::string name_;
    int fd_ = -1;
    bool memory_ = false;
    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    int64_t offset_ = 0;
};

std::unique_ptr<ByteSource> OpenPictureFile(const std::string& path);

}  // namespace quadroll_cli
