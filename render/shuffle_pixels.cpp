/*
 * Draws groups of scattered source bytes, each byte picked by an index and darkened by its own
 * amount. Both versions walk the groups in order and move dst on by the group's byte count, so
 * each group lands right behind the one before.
 */
#include "render/shuffle_pixels.h"

#if defined(QUADROLL_HAVE_SSSE3_KERNEL)
#include <tmmintrin.h>
#endif

namespace quadroll {

void ShufflePixelsPortable(uint8_t* dst, const uint8_t* span, const ShuffleGroup* groups, int32_t count) {
    for (int32_t g = 0; g < count; ++g) {
        const ShuffleGroup& group = groups[g];
        const uint8_t* window = span + group.Load();
        for (int32_t b = 0; b < group.Bytes(); ++b) {
            const uint8_t v = window[group.order[b]], amount = group.amounts[b];
            dst[b] = static_cast<uint8_t>(v > amount ? v - amount : 0);
        }
        dst += group.Bytes();
    }
}

#if defined(QUADROLL_HAVE_SSSE3_KERNEL)
__attribute__((target("ssse3"))) void ShufflePixelsSsse3(uint8_t* dst, const uint8_t* span,
                                                         const ShuffleGroup* groups, int32_t count) {
    // Unrolled: the loop is bound by how many instructions a group takes.
#pragma GCC unroll 4
    for (int32_t g = 0; g < count; ++g) {
        const ShuffleGroup& group = groups[g];
        const uint32_t where = group.where;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + (where >> 8)));
        const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.order));
        const __m128i amounts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.amounts));
        // An order byte of 0x80 makes the shuffle give 0. All 16 bytes are stored though dst may
        // move only 12, so the next group overwrites the last 4, and dst needs room for them after
        // the last group.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_subs_epu8(_mm_shuffle_epi8(v, order), amounts));
        dst += where & 0xFFu;
    }
}
#endif

}  // namespace quadroll
