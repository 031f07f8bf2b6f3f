#include "bench/host_pages.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

namespace {

constexpr size_t kHuge = size_t{2} << 20;

}  // namespace

const char* PagesName(Pages pages) { return pages == Pages::k2M ? "2M" : "4K"; }

PageBuffer::PageBuffer(size_t bytes, Pages pages) : bytes_(bytes) {
    // One huge page more than needed, so a 2 MB-aligned start fits.
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    mapped_ = rounded + kHuge;
    mapping_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) {
        std::perror("mmap");
        std::exit(2);
    }
    const auto start = (reinterpret_cast<uintptr_t>(mapping_) + kHuge - 1) / kHuge * kHuge;
    data_ = reinterpret_cast<uint8_t*>(start);
    // Where the kernel refuses the advice, the row still runs, and
    // HugeBytes() tells.
    madvise(data_, rounded, pages == Pages::k2M ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    std::memset(data_, 0x5A, rounded);
}

PageBuffer::~PageBuffer() { munmap(mapping_, mapped_); }

void Decode(uint8_t* picture, size_t bytes, uint64_t frame) {
    // 8 bytes a store, every word different from the last call's.
    uint64_t word = 0x9E3779B97F4A7C15ull * (frame + 1);
    const size_t words = bytes / 8;
    auto* p = reinterpret_cast<uint64_t*>(picture);
    for (size_t i = 0; i < words; ++i) {
        word += 0x6A09E667F3BCC909ull;
        std::memcpy(p + i, &word, 8);
    }
    for (size_t i = words * 8; i < bytes; ++i) picture[i] = static_cast<uint8_t>(frame + i);
}

int64_t HugeBytes() {
    std::ifstream smaps("/proc/self/smaps_rollup");
    std::string key;
    int64_t kb = 0;
    while (smaps >> key) {
        if (key == "AnonHugePages:") {
            smaps >> kb;
            return kb * 1024;
        }
        smaps.ignore(1 << 20, '\n');
    }
    return -1;
}

}  // namespace bench
