// saturating_subtract.h - the darkening kernels: v - amount, floored at 0.
//
// dst[i] = src[i] > amount ? src[i] - amount : 0 for 0 <= i < bytes; a
// count of zero or less writes nothing. Source and destination never
// overlap. Two kernels compute the same bytes: a portable loop, and an SSE2
// one (16 bytes per instruction) where the compiler targets SSE2, which both
// builds of the module do. SubtractSaturating picks the best one available
// at compile time; no CPU is probed at run time.
//
// SubtractSaturating4 does the same to the four bytes of a 32-bit word, each
// by its own byte of amount4; a gathered pixel is its low three bytes and
// amount4 its darkening times 0x01010101.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUADROLL_HAVE_SSE2 1
#endif

namespace quadroll {

void SubtractSaturatingPortable(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
#if defined(QUADROLL_HAVE_SSE2)
void SubtractSaturatingSse2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);
#endif

inline void SubtractSaturating(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
#if defined(QUADROLL_HAVE_SSE2)
    SubtractSaturatingSse2(dst, src, bytes, amount);
#else
    SubtractSaturatingPortable(dst, src, bytes, amount);
#endif
}

inline uint32_t SubtractSaturating4Portable(uint32_t value, uint32_t amount4) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = (value >> shift) & 0xFFu, d = (amount4 >> shift) & 0xFFu;
        result |= (v > d ? v - d : 0u) << shift;
    }
    return result;
}

#if defined(QUADROLL_HAVE_SSE2)
inline uint32_t SubtractSaturating4Sse2(uint32_t value, uint32_t amount4) {
    return static_cast<uint32_t>(
        _mm_cvtsi128_si32(_mm_subs_epu8(_mm_cvtsi32_si128(static_cast<int>(value)),
                                        _mm_cvtsi32_si128(static_cast<int>(amount4)))));
}
#endif

inline uint32_t SubtractSaturating4(uint32_t value, uint32_t amount4) {
#if defined(QUADROLL_HAVE_SSE2)
    return SubtractSaturating4Sse2(value, amount4);
#else
    return SubtractSaturating4Portable(value, amount4);
#endif
}

}  // namespace quadroll
