/*
 * Darkens a run of bytes by one amount without letting a value wrap below zero, once byte by byte
 * and once, where SSE2 is built in, 16 bytes at a time with the same results.
 */
#include "render/saturating_subtract.h"

namespace quadroll {

void SubtractSaturatingPortable(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    for (ptrdiff_t i = 0; i < bytes; ++i) {
        const uint8_t v = src[i];
        dst[i] = static_cast<uint8_t>(v > amount ? v - amount : 0);
    }
}

#if defined(QUADROLL_HAVE_SSE2)
void SubtractSaturatingSse2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    const __m128i d = _mm_set1_epi8(static_cast<char>(amount));
    auto step = [&](ptrdiff_t i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_subs_epu8(v, d));
    };
    ptrdiff_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        step(i);
        step(i + 16);
        step(i + 32);
        step(i + 48);
    }
    for (; i + 16 <= bytes; i += 16) step(i);
    if (i == bytes) return;
    // 70 bytes leave i at 64, so one step at 54 covers bytes 54 to 69.
    if (bytes >= 16) {
        // The last 16 bytes again: those already written get the same values,
        // as the source is not the destination.
        step(bytes - 16);
        return;
    }
    // Too short for a step back to stay inside the run: 13 bytes go as 8 together and then 5
    // singly.
    if (i + 8 <= bytes) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_subs_epu8(v, d));
        i += 8;
    }
    for (; i < bytes; ++i) {
        const uint8_t v = src[i];
        dst[i] = static_cast<uint8_t>(v > amount ? v - amount : 0);
    }
}
#endif

}  // namespace quadroll
