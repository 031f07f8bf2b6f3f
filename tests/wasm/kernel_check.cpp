// kernel_check.wasm: the WebAssembly kernel set's kernels that have no
// native build, each against the plain loop it must equal, run by node
// (kernel_check.mjs). For every case the output buffer starts as random
// bytes around and between the rows, so a write outside the rows shows;
// the source is compared with its copy afterwards, so a write into it
// shows too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "render/kernel_set.h"
#include "render/saturating_subtract.h"

namespace {

constexpr ptrdiff_t kGuard = 48;

const quadroll::KernelSet* WasmSet() {
    for (const quadroll::KernelSet& set : quadroll::KernelSets()) {
        if (std::strcmp(set.name, "wasm-simd128") == 0) return &set;
    }
    return nullptr;
}

// One case of the two-row kernel: `pixels` pixels a row, the rows `stride`
// apart (either sign), the first output and source rows `dstAt` and
// `srcAt` bytes past a 16-byte boundary. True where the kernel wrote what
// two calls of the portable 4-byte kernel write, and nothing else.
bool PairCase(quadroll::DarkenPairKernel kernel, int32_t pixels, ptrdiff_t stride, int32_t dstAt, int32_t srcAt,
              uint8_t amount, std::mt19937& random) {
    const ptrdiff_t bytes = ptrdiff_t{4} * pixels;
    const ptrdiff_t span = 2 * kGuard + (stride < 0 ? -stride : stride) + bytes + 16;
    std::vector<uint8_t> source(static_cast<size_t>(span)), expected(source.size()), drawn(source.size());
    for (uint8_t& b : source) b = static_cast<uint8_t>(random());
    for (uint8_t& b : expected) b = static_cast<uint8_t>(random());
    const std::vector<uint8_t> sourceBefore = source;
    drawn = expected;
    // The buffers are 16-byte aligned by the allocator; the first row sits
    // after the second where the stride is negative.
    const ptrdiff_t first = kGuard + (stride < 0 ? -stride : 0);
    quadroll::DarkenPixels4_C(expected.data() + first + dstAt, source.data() + first + srcAt, bytes, amount);
    quadroll::DarkenPixels4_C(expected.data() + first + dstAt + stride, source.data() + first + srcAt + stride, bytes,
                              amount);
    kernel(drawn.data() + first + dstAt, source.data() + first + srcAt, bytes, amount, stride);
    return drawn == expected && source == sourceBefore;
}

}  // namespace

extern "C" {

// Runs every case; returns how many failed (-1: the set or its kernel is
// missing) and writes the first failure's pixels, stride, output and source
// offsets and amount to failure[0 .. 5).
__attribute__((export_name("kernel_check_pairs"))) int32_t kernel_check_pairs(int32_t* failure) {
    const quadroll::KernelSet* set = WasmSet();
    if (set == nullptr || set->darkenPair4 == nullptr) return -1;
    std::mt19937 random(2027);
    // Every length through the 64-byte step, its 16-byte tail and the
    // last pixels, and a few longer; strides exactly a row, a pixel more,
    // a 16-byte multiple, an odd gap; amounts 0 (the copy's own loop) and
    // either end.
    std::vector<int32_t> lengths;
    for (int32_t p = 0; p <= 36; ++p) lengths.push_back(p);
    for (int32_t p : {63, 64, 65, 100}) lengths.push_back(p);
    const uint8_t amounts[] = {0, 1, 77, 254, 255};
    int32_t failed = 0;
    for (int32_t pixels : lengths) {
        const ptrdiff_t bytes = ptrdiff_t{4} * pixels;
        const ptrdiff_t strides[] = {bytes, bytes + 4, (bytes + 15) / 16 * 16 + 16, bytes + 37};
        for (ptrdiff_t magnitude : strides) {
            for (ptrdiff_t stride : {magnitude, -magnitude}) {
                if (stride == 0) continue;
                for (int32_t dstAt = 0; dstAt < 16; ++dstAt) {
                    for (int32_t srcAt = 0; srcAt < 16; srcAt += 3) {
                        for (uint8_t amount : amounts) {
                            if (PairCase(set->darkenPair4, pixels, stride, dstAt, srcAt, amount, random)) continue;
                            if (failed++ == 0) {
                                const int32_t what[] = {pixels, static_cast<int32_t>(stride), dstAt, srcAt, amount};
                                std::memcpy(failure, what, sizeof what);
                            }
                        }
                    }
                }
            }
        }
    }
    return failed;
}

__attribute__((export_name("kernel_check_alloc"))) void* kernel_check_alloc(uint32_t bytes) {
    return std::malloc(bytes);
}

}  // extern "C"
