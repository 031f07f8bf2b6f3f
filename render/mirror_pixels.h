// mirror_pixels.h - the back of the roll: pixels whose sources step back one
// pixel at a time, darkened byte by byte.
//
// For 0 <= i < pixels and b in 0 .. 2:
//   dst[3i + b] = max(span[top - 3i + b] - amounts[3i + b], 0)
// The caller guarantees pixels >= 0, top - 3 (pixels - 1) >= 0 and
// top + 3 <= spanBytes (every source pixel lies in span[0 .. spanBytes)),
// and that amounts[0 .. 3 pixels + 16) is readable (the vectors load past
// the last pixel's amounts and ignore what they find there). Exactly the
// 3 x pixels bytes from dst on are written, and nothing outside
// span[0 .. spanBytes) is read. dst never overlaps span.
//
// Three kernels compute the same bytes: a plain loop (_C); four pixels per
// vector put in reverse by byte shifts (_SSE2); and five pixels per vector
// put in reverse by one byte shuffle (_SSSE3). Which one runs is the kernel
// set's choice (kernel_set.h).
//
// The 4-byte form's kernels (_4) do the same on 4-byte pixels: sources at
// span + top - 4i, amounts[4i + b] for the three colour bytes b, the fourth
// byte of every output pixel 0xFF; top + 4 <= spanBytes, and amounts is
// readable to 4 x pixels + 16. Reversing 4-byte pixels is one 32-bit lane
// shuffle, SSE2 already has it (MirrorPixels4_SSE2: four pixels a vector);
// MirrorPixels4_AVX2 reverses eight with one 32-bit permute. The
// kept-alpha ones (_4Alpha) write each source pixel's fourth byte instead
// of 0xFF, whatever amounts holds at the fourth bytes.
#pragma once

#include <cstdint>

namespace quadroll {

using MirrorKernel = void (*)(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                              const uint8_t* amounts);

void MirrorPixels_C(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                    const uint8_t* amounts);
void MirrorPixels4_C(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                     const uint8_t* amounts);
void MirrorPixels4Alpha_C(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                          const uint8_t* amounts);
#if defined(QUADROLL_WASM_SIMD128_KERNELS)
void MirrorPixels4_SIMD128(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                           const uint8_t* amounts);
#endif
#if defined(QUADROLL_X86_KERNELS)
void MirrorPixels4_SSE2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                        const uint8_t* amounts);
void MirrorPixels4Alpha_SSE2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                             const uint8_t* amounts);
void MirrorPixels_SSE2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                       const uint8_t* amounts);
void MirrorPixels_SSSE3(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                        const uint8_t* amounts);
#endif
#if defined(QUADROLL_AVX2_KERNELS)
void MirrorPixels4_AVX2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                        const uint8_t* amounts);
void MirrorPixels4Alpha_AVX2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                             const uint8_t* amounts);
#endif

}  // namespace quadroll
