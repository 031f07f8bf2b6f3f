/*
 * Works out which kernels may run and how large the biggest data cache is. The feature bits are
 * gathered anew on each call, from the build's macros and the run-time checks, then cut down by
 * one shared atomic mask; the cache size is asked once and kept.
 */
#include "render/cpu_features.h"

#include <atomic>

#if defined(QUADROLL_X86_KERNELS)
#include <cpuid.h>
#endif

namespace quadroll {

namespace {

std::atomic<uint32_t> g_keep{kCpuAll};

uint32_t Detected() {
    uint32_t features = 0;
#if defined(QUADROLL_X86_KERNELS)
#if !defined(__GNUC__)
#error "the x86 kernels are chosen with __builtin_cpu_supports (GCC or Clang)"
#endif
    features |= kCpuSse2;
    if (__builtin_cpu_supports("ssse3")) features |= kCpuSsse3;
#endif
#if defined(QUADROLL_AVX2_KERNELS)
    if (__builtin_cpu_supports("avx2")) features |= kCpuAvx2;
#endif
#if defined(QUADROLL_WASM_SIMD128_KERNELS)
    features |= kCpuWasmSimd128;
#endif
#if defined(QUADROLL_AVX512_KERNELS)
    // The compiler's runtime reports AVX-512 only where the OS saves its
    // registers (XCR0).
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2")) {
        features |= kCpuAvx512Vbmi;
    }
#endif
    return features;
}

int64_t AskCacheBytes() {
#if defined(QUADROLL_X86_KERNELS)
    unsigned a, b, c, d;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0) return 0;
    // "Auth"enticAMD and "Hygo"nGenuine describe their caches in 0x8000001D.
    const bool amd = b == 0x68747541u || b == 0x6F677948u;
    unsigned leaf = 4;
    if (amd) {
        // Leaf 0x80000000 returns the highest extended leaf in a, so a processor without the cache
        // leaf ends here with 0.
        if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x8000001Du) return 0;
        leaf = 0x8000001Du;
    } else if (a < 4) {
        return 0;
    }
    int64_t largest = 0;
    // The limit of 16 ends the walk even where no subleaf answers with type 0.
    for (unsigned i = 0; i < 16; ++i) {
        __cpuid_count(leaf, i, a, b, c, d);
        const unsigned type = a & 0x1Fu;  // 0: no more caches, 2: instructions only
        if (type == 0) break;
        if (type == 2) continue;
        // Each field holds its count less one: b = 0x03C0003F and c = 16383 give 16 ways, 1
        // partition, 64-byte lines and 16384 sets, 16 MiB in all.
        const int64_t ways = (b >> 22) + 1, partitions = ((b >> 12) & 0x3FFu) + 1, line = (b & 0xFFFu) + 1;
        const int64_t bytes = ways * partitions * line * (int64_t{c} + 1);
        if (bytes > largest) largest = bytes;
    }
    return largest;
#else
    return 0;
#endif
}

}  // namespace

int64_t LastLevelCacheBytes() {
    static const int64_t bytes = AskCacheBytes();
    return bytes;
}

// Relaxed order is enough, since the mask guards no other data.
uint32_t CpuFeatures() { return Detected() & g_keep.load(std::memory_order_relaxed); }

void MaskCpuFeatures(uint32_t keep) { g_keep.store(keep, std::memory_order_relaxed); }

}  // namespace quadroll
