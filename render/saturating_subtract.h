// saturating_subtract.h - the block darkening kernels: v - amount, floored at 0.
//
// dst[i] = src[i] > amount ? src[i] - amount : 0 for 0 <= i < bytes; a
// count of zero or less writes nothing. Source and destination never
// overlap. Two kernels compute the same bytes: a plain loop (_C) and one of
// 16 bytes per instruction (_SSE2). Which one runs is the kernel set's
// choice (kernel_set.h).
//
// The 4-byte form (R, G, B, A in memory; render/pixel_form.h) has kernels
// of its own, over whole pixels from dst on (bytes a multiple of 4): each
// pixel's three colour bytes darkened as above, its fourth byte set to
// 0xFF; amount 0 copies the colour bytes and sets the fourth. Three
// compute them: _C, _SSE2 and _AVX2 (32 bytes per instruction: the one
// kernel a 4-byte frame spends most of its time in, and at 1920x1080 on
// the machine of docs/performance.md 0.2-0.3 of a memcpy faster than
// _SSE2).
//
// The kept-alpha 4-byte kernels (4Alpha) are the same but for the fourth
// byte, which they copy from the source: a pixel moved whole keeps its
// alpha. _C, _SSE2 and _AVX2 again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quadroll {

using DarkenKernel = void (*)(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);

// The 4-byte kernel's work on two rows at once: dst[0 .. bytes) from src
// and dst + stride [0 .. bytes) from src + stride, as two calls of the
// 4-byte kernel would write them. The two rows' loads are interleaved so
// that both rows' reads are in flight together: for a set that cannot
// fetch ahead, where a row's piece of a picture starts a new stream of
// reads each time. |stride| >= bytes; nothing else is written.
using DarkenPairKernel = void (*)(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount,
                                  ptrdiff_t stride);

void SubtractSaturating_C(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
void DarkenPixels4_C(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
void DarkenPixels4Alpha_C(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
#if defined(QUADROLL_WASM_SIMD128_KERNELS)
void SubtractSaturating_SIMD128(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
void DarkenPixels4_SIMD128(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
void DarkenPixelPairs4_SIMD128(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount, ptrdiff_t stride);
#endif
#if defined(QUADROLL_X86_KERNELS)
void SubtractSaturating_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
void DarkenPixels4_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
void DarkenPixels4Alpha_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
#endif
#if defined(QUADROLL_AVX2_KERNELS)
void DarkenPixels4_AVX2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
void DarkenPixels4Alpha_AVX2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
#endif

}  // namespace quadroll
