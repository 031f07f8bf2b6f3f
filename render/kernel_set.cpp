/*
 * Holds the table of kernel sets and picks from it by feature bits. The choice rests on the order
 * of the rows: the lookup walks the whole table and keeps the last row that fits, so richer sets
 * must stand below plainer ones.
 */
#include "render/kernel_set.h"

namespace quadroll {

namespace {

// A row's needs also cover the kernels it shares with plainer rows: avx2 differs from ssse3 only
// in its darken4, yet asks for SSE2 and SSSE3 too. Values go by position, in the field order of
// KernelSet.
constexpr KernelSet kSets[] = {
    {"portable", 0, SubtractSaturating_C, GatherPixels_C, MirrorPixels_C, nullptr, nullptr, nullptr, nullptr,
     DarkenPixels4_C, GatherPixels4_C, MirrorPixels4_C, nullptr},
#if defined(QUADROLL_X86_KERNELS)
    {"sse2", kCpuSse2, SubtractSaturating_SSE2, GatherPixels_SSE2, MirrorPixels_SSE2, nullptr, nullptr,
     StreamBytes_SSE2, StreamFence_SSE2, DarkenPixels4_SSE2, GatherPixels4_SSE2, MirrorPixels4_SSE2,
     StreamPixels4_SSE2},
    {"ssse3", kCpuSse2 | kCpuSsse3, SubtractSaturating_SSE2, GatherPixels_SSE2, MirrorPixels_SSSE3,
     ShufflePixels_SSSE3, nullptr, StreamBytes_SSE2, StreamFence_SSE2, DarkenPixels4_SSE2, GatherPixels4_SSE2,
     MirrorPixels4_SSE2, StreamPixels4_SSE2},
#endif
#if defined(QUADROLL_AVX2_KERNELS)
    {"avx2", kCpuSse2 | kCpuSsse3 | kCpuAvx2, SubtractSaturating_SSE2, GatherPixels_SSE2, MirrorPixels_SSSE3,
     ShufflePixels_SSSE3, nullptr, StreamBytes_SSE2, StreamFence_SSE2, DarkenPixels4_AVX2, GatherPixels4_SSE2,
     MirrorPixels4_SSE2, StreamPixels4_SSE2},
#endif
#if defined(QUADROLL_WASM_SIMD128_KERNELS)
    {"wasm-simd128", kCpuWasmSimd128, SubtractSaturating_SIMD128, GatherPixels_C, MirrorPixels_C, nullptr, nullptr,
     nullptr, nullptr, DarkenPixels4_SIMD128, GatherPixels4_SIMD128, MirrorPixels4_SIMD128, nullptr},
#endif
#if defined(QUADROLL_AVX512_KERNELS)
    {"avx512vbmi", kCpuSse2 | kCpuSsse3 | kCpuAvx2 | kCpuAvx512Vbmi, SubtractSaturating_SSE2, GatherPixels_SSE2,
     MirrorPixels_SSSE3, ShufflePixels_SSSE3, ShufflePixels_AVX512VBMI, StreamBytes_SSE2, StreamFence_SSE2,
     DarkenPixels4_AVX2, GatherPixels4_SSE2, MirrorPixels4_SSE2, StreamPixels4_SSE2},
#endif
};

}  // namespace

std::span<const KernelSet> KernelSets() { return kSets; }

const KernelSet& KernelSetFor(uint32_t features) {
    // The portable row needs no bits, so there is an answer even for features 0.
    const KernelSet* best = &kSets[0];
    for (const KernelSet& set : kSets) {
        // With features 3 (SSE2 and SSSE3), ssse3 needs 3 and fits; avx2 needs 11, but 11 & 3 is
        // only 3, so ssse3 stays.
        if ((set.needs & features) == set.needs) best = &set;
    }
    return *best;
}

}  // namespace quadroll
