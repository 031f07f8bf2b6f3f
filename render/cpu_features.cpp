#include "render/cpu_features.h"

#include <atomic>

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
    return features;
}

}  // namespace

uint32_t CpuFeatures() { return Detected() & g_keep.load(std::memory_order_relaxed); }

void MaskCpuFeatures(uint32_t keep) { g_keep.store(keep, std::memory_order_relaxed); }

}  // namespace quadroll
