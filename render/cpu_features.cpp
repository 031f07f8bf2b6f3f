/*
 * Builds the feature set afresh on each call: bits fixed by the build's macros, bits asked of the
 * processor, then an AND with the mask. The mask can therefore only take bits away, never add one
 * that was not detected.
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
        // One bit stands for all four extensions, so lacking any of them leaves it clear.
        features |= kCpuAvx512Vbmi;
    }
#endif
    return features;
}

}  // namespace

// Relaxed order is enough: the mask word guards no other data.
uint32_t CpuFeatures() { return Detected() & g_keep.load(std::memory_order_relaxed); }

void MaskCpuFeatures(uint32_t keep) { g_keep.store(keep, std::memory_order_relaxed); }

}  // namespace quadroll
