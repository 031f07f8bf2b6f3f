// cpu_features.h - what the processor offers the kernels, read in one place.
//
// CpuFeatures() is the set of kCpu* bits that this build has kernels for and
// this processor runs, less those the mask takes away. It reads what the
// compiler's runtime learnt about the processor when the module was loaded;
// the module itself probes nothing and stores nothing of it (the cache size
// below is the one fact it asks the processor for itself).
//
// The mask is for tests, as libyuv's MaskCpuFlags is: a test forces one
// kernel set by keeping only the bits that set needs, renders, and puts
// kCpuAll back. Nothing in the module sets it and no export reaches it, so in
// the shipped module it is always kCpuAll and the choice depends on the
// processor alone. It is one atomic word, so a test setting it while other
// threads render races with nothing; each frame reads it once (see
// kernel_set.h), so no frame mixes two sets.
#pragma once

#include <cstdint>

namespace quadroll {

// x86: SSE2 is the baseline of both x86 builds (x86-64, and the 32-bit DLL,
// which is built with -msse2); SSSE3 is found at run time.
constexpr uint32_t kCpuSse2 = 1u << 0;
constexpr uint32_t kCpuSsse3 = 1u << 1;
// x86-64 builds other than Windows: AVX-512 with byte permutes (F, BW, VBMI)
// and BMI2, the OS saving the vector state, found at run time.
constexpr uint32_t kCpuAvx512Vbmi = 1u << 2;
// x86-64 builds other than Windows: AVX2, the OS saving the vector state,
// found at run time.
constexpr uint32_t kCpuAvx2 = 1u << 3;
// WebAssembly built with SIMD128: a module with it does not load without it.
constexpr uint32_t kCpuWasmSimd128 = 1u << 4;
constexpr uint32_t kCpuAll = ~0u;

uint32_t CpuFeatures();

// Tests only: from now on CpuFeatures() leaves out every bit not in `keep`.
void MaskCpuFeatures(uint32_t keep);

}  // namespace quadroll
