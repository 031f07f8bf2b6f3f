#include "render/kernel_set.h"

namespace quadroll {

namespace {

// One kernel of a set's own part: given, or left to the set below. A flag
// rather than a null test, since a function's address is not a constant
// GCC can compare under -fsanitize=undefined.
template <typename Kernel>
struct Own {
    Kernel kernel = nullptr;
    bool given = false;
    constexpr Own() = default;
    constexpr Own(Kernel k) : kernel(k), given(true) {}  // NOLINT: implicit, for the table's initialisers
};

// What a set brings over the set below it, named by field.
struct OwnPart {
    const char* name = nullptr;
    uint32_t needs = 0;
    Own<DarkenKernel> darken = {};
    Own<GatherKernel> gather = {};
    Own<MirrorKernel> mirror = {};
    Own<ShuffleKernel> shuffle = {};
    Own<WideShuffleKernel> wideShuffle = {};
    Own<StreamKernel> stream = {};
    Own<FenceKernel> streamFence = {};
    Own<DarkenKernel> darken4 = {};
    Own<GatherKernel> gather4 = {};
    Own<MirrorKernel> mirror4 = {};
    Own<StreamKernel> stream4 = {};
    Own<DarkenKernel> darken4Alpha = {};
    Own<GatherKernel> gather4Alpha = {};
    Own<MirrorKernel> mirror4Alpha = {};
    Own<StreamKernel> stream4Alpha = {};
    Own<DarkenPairKernel> darkenPair4 = {};
};

// A set made of the set below it and its own part: the name and every
// kernel the part gives replace the lower set's, the rest are kept, and it
// needs what both need. So each entry of the table names only what is new
// in it, and what a set inherits cannot drift from the set it came from.
constexpr KernelSet Above(const KernelSet& below, const OwnPart& own) {
    KernelSet set = below;
    set.name = own.name;
    set.needs = below.needs | own.needs;
    auto take = [](auto& field, const auto& part) {
        if (part.given) field = part.kernel;
    };
    take(set.darken, own.darken);
    take(set.gather, own.gather);
    take(set.mirror, own.mirror);
    take(set.shuffle, own.shuffle);
    take(set.wideShuffle, own.wideShuffle);
    take(set.stream, own.stream);
    take(set.streamFence, own.streamFence);
    take(set.darken4, own.darken4);
    take(set.gather4, own.gather4);
    take(set.mirror4, own.mirror4);
    take(set.stream4, own.stream4);
    take(set.darken4Alpha, own.darken4Alpha);
    take(set.gather4Alpha, own.gather4Alpha);
    take(set.mirror4Alpha, own.mirror4Alpha);
    take(set.stream4Alpha, own.stream4Alpha);
    take(set.darkenPair4, own.darkenPair4);
    return set;
}

constexpr KernelSet kPortable{
    .name = "portable",
    .needs = 0,
    .darken = SubtractSaturating_C,
    .gather = GatherPixels_C,
    .mirror = MirrorPixels_C,
    .darken4 = DarkenPixels4_C,
    .gather4 = GatherPixels4_C,
    .mirror4 = MirrorPixels4_C,
    .darken4Alpha = DarkenPixels4Alpha_C,
    .gather4Alpha = GatherPixels4Alpha_C,
    .mirror4Alpha = MirrorPixels4Alpha_C,
};

#if defined(QUADROLL_X86_KERNELS)
constexpr KernelSet kSse2 = Above(kPortable, {
    .name = "sse2",
    .needs = kCpuSse2,
    .darken = SubtractSaturating_SSE2,
    .gather = GatherPixels_SSE2,
    .mirror = MirrorPixels_SSE2,
    .stream = StreamBytes_SSE2,
    .streamFence = StreamFence_SSE2,
    .darken4 = DarkenPixels4_SSE2,
    .gather4 = GatherPixels4_SSE2,
    .mirror4 = MirrorPixels4_SSE2,
    .stream4 = StreamPixels4_SSE2,
    .darken4Alpha = DarkenPixels4Alpha_SSE2,
    .gather4Alpha = GatherPixels4Alpha_SSE2,
    .mirror4Alpha = MirrorPixels4Alpha_SSE2,
    .stream4Alpha = StreamPixels4Alpha_SSE2,
});
constexpr KernelSet kSsse3 = Above(kSse2, {
    .name = "ssse3",
    .needs = kCpuSsse3,
    .mirror = MirrorPixels_SSSE3,
    .shuffle = ShufflePixels_SSSE3,
});
#endif
#if defined(QUADROLL_AVX2_KERNELS)
constexpr KernelSet kAvx2 = Above(kSsse3, {
    .name = "avx2",
    .needs = kCpuAvx2,
    .darken4 = DarkenPixels4_AVX2,
    .gather4 = GatherPixels4_AVX2,
    .mirror4 = MirrorPixels4_AVX2,
    .darken4Alpha = DarkenPixels4Alpha_AVX2,
    .gather4Alpha = GatherPixels4Alpha_AVX2,
    .mirror4Alpha = MirrorPixels4Alpha_AVX2,
});
#endif
#if defined(QUADROLL_AVX512_KERNELS)
constexpr KernelSet kAvx512Vbmi = Above(kAvx2, {
    .name = "avx512vbmi",
    .needs = kCpuAvx512Vbmi,
    .wideShuffle = ShufflePixels_AVX512VBMI,
});
#endif
#if defined(QUADROLL_WASM_SIMD128_KERNELS)
constexpr KernelSet kWasmSimd128 = Above(kPortable, {
    .name = "wasm-simd128",
    .needs = kCpuWasmSimd128,
    .darken = SubtractSaturating_SIMD128,
    .darken4 = DarkenPixels4_SIMD128,
    .gather4 = GatherPixels4_SIMD128,
    .mirror4 = MirrorPixels4_SIMD128,
    .darkenPair4 = DarkenPixelPairs4_SIMD128,
});
#endif

// Plainest first; KernelSetFor takes the last one the processor runs.
constexpr KernelSet kSets[] = {
    kPortable,
#if defined(QUADROLL_X86_KERNELS)
    kSse2,
    kSsse3,
#endif
#if defined(QUADROLL_AVX2_KERNELS)
    kAvx2,
#endif
#if defined(QUADROLL_WASM_SIMD128_KERNELS)
    kWasmSimd128,
#endif
#if defined(QUADROLL_AVX512_KERNELS)
    kAvx512Vbmi,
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
