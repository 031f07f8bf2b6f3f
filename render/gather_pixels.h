// gather_pixels.h - scattered pixels, one at a time: what the roll's back
// and front sides leave that no vector kernel takes.
//
// For 0 <= i < count and b in 0 .. 2, with s = pixels[i].sourceByte:
//   dst[3i + b] = max(span[s + b] - (the darkening in pixels[i].amount4), 0)
// Each pixel is read as 4 bytes where s + 4 <= spanBytes, else as exactly 3,
// so nothing outside span[0 .. spanBytes) is read. `wide` is the caller's
// promise that every pixel has its fourth byte inside the span. Exactly the
// 3 x count bytes from dst on are written: a 4-byte store lands its fourth
// byte on the next pixel, which is written after it, and the last pixel is
// stored as 3 bytes. dst never overlaps span.
//
// The pixel is moved as a 32-bit word in memory order and its three bytes
// are darkened lane by lane with the same amount in every lane, so the bytes
// come out the same on either byte order.
//
// The 4-byte form's kernels (_4) take 4-byte pixels: pixel i is read as
// the 4 bytes from span + s (s + 4 <= spanBytes always, so `wide` is
// ignored), its three colour bytes darkened by the first three bytes of
// amount4 (in memory order; the fourth is 0), and written as the 4 bytes
// from dst + 4i with the fourth byte 0xFF. The kept-alpha ones (_4Alpha)
// write the source's fourth byte instead.
#pragma once

#include <cstdint>

namespace quadroll {

struct GatherPixel {
    int32_t sourceByte;  // from the span's start, >= 0
    uint32_t amount4;    // darkening replicated in each byte
};

using GatherKernel = void (*)(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                              int32_t count, bool wide);

void GatherPixels_C(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                    int32_t count, bool wide);
void GatherPixels4_C(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                     int32_t count, bool wide);
void GatherPixels4Alpha_C(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                          int32_t count, bool wide);
#if defined(QUADROLL_WASM_SIMD128_KERNELS)
void GatherPixels4_SIMD128(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                           int32_t count, bool wide);
#endif
#if defined(QUADROLL_X86_KERNELS)
void GatherPixels_SSE2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                       int32_t count, bool wide);
void GatherPixels4_SSE2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                        int32_t count, bool wide);
void GatherPixels4Alpha_SSE2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                             int32_t count, bool wide);
#endif
#if defined(QUADROLL_AVX2_KERNELS)
// Eight pixels a vector: where their sources are whole pixels within 64
// bytes of the lowest, two loads and a 32-bit permute; elsewhere a gather
// load.
void GatherPixels4_AVX2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                        int32_t count, bool wide);
void GatherPixels4Alpha_AVX2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                             int32_t count, bool wide);
#endif

// The four bytes of a word each minus its own byte of amount4, floored at 0.
inline uint32_t SubtractSaturating4_C(uint32_t value, uint32_t amount4) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = (value >> shift) & 0xFFu, d = (amount4 >> shift) & 0xFFu;
        result |= (v > d ? v - d : 0u) << shift;
    }
    return result;
}

}  // namespace quadroll
