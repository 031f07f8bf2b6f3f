// host_pages.h - picture memory as a host has it, and a decoder writing it.
//
// A PageBuffer is `bytes` of anonymous memory on one kind of page:
//   k4K   4 KB pages, as malloc hands a picture out (transparent huge pages
//         refused for it, so the row means the same on a machine that has
//         them on "always")
//   k2M   2 MB pages asked for (madvise MADV_HUGEPAGE on a 2 MB-aligned
//         mapping); HugeBytes() says how much the kernel really gave
// Every byte is written once when it is made, so no page fault lands in a
// timed frame.
//
// Decode writes a whole picture afresh with ordinary stores, front to
// back, new contents each call: what a decoder leaves before the host
// hands the picture over (its lines dirty in the caches, the rest in
// memory). It is never timed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

enum class Pages { k4K, k2M };

const char* PagesName(Pages pages);

class PageBuffer {
  public:
    PageBuffer(size_t bytes, Pages pages);
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return bytes_; }

  private:
    uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
    void* mapping_ = nullptr;
    size_t mapped_ = 0;
};

void Decode(uint8_t* picture, size_t bytes, uint64_t frame);

// The process's anonymous memory on huge pages now, in bytes
// (/proc/self/smaps_rollup), or -1 where it cannot be read.
int64_t HugeBytes();

}  // namespace bench
