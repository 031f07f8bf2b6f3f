// The SSSE3 kernels. Built only for x86, with -mssse3 (render/CMakeLists.txt),
// and run only where the processor has SSSE3 (kernel_set.h). So that no
// SSSE3 instruction leaks into code other files share, this file calls no
// inline function but the intrinsics.
#include <tmmintrin.h>

#include "render/mirror_pixels.h"
#include "render/shuffle_pixels.h"

namespace quadroll {

void MirrorPixels_SSSE3(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                        const uint8_t* amounts) {
    // The last block below loads 16 bytes from the lowest source on, which
    // stays inside the span from six pixels on.
    if (pixels < 6) {
        MirrorPixels_SSE2(dst, span, spanBytes, top, pixels, amounts);
        return;
    }
    // Pixels i .. i+4 load 16 bytes ending with pixel i's source: the byte
    // before pixel i+4's source, then the five sources lowest first. A
    // pixel i+5 exists, so that byte is still inside the span. The 16th
    // byte stored lands on pixel i+5, written afterwards.
    const __m128i before = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, -128);
    int32_t i = 0;
    for (; i + 6 <= pixels; i += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + top - 3 * (i + 4) - 1));
        const __m128i o = _mm_subs_epu8(_mm_shuffle_epi8(v, before),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(amounts + 3 * i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), o);
    }
    // The last five pixels, some perhaps again with the same bytes: 16
    // bytes from the lowest source on, 15 stored as two overlapping halves.
    const __m128i after = _mm_setr_epi8(12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -128);
    const int32_t q = pixels - 5;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + top - 3 * (pixels - 1)));
    const __m128i o = _mm_subs_epu8(_mm_shuffle_epi8(v, after),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(amounts + 3 * q)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * q), o);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * q + 7), _mm_srli_si128(o, 7));
}

void ShufflePixels_SSSE3(uint8_t* dst, const uint8_t* span, const ShuffleGroup* groups, int32_t count) {
    // Unrolled: the loop is bound by how many instructions a group takes.
#pragma GCC unroll 4
    for (int32_t g = 0; g < count; ++g) {
        const ShuffleGroup& group = groups[g];
        const uint32_t where = group.where;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + (where >> 8)));
        const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.order));
        const __m128i amounts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.amounts));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_subs_epu8(_mm_shuffle_epi8(v, order), amounts));
        dst += where & 0xFFu;
    }
}

}  // namespace quadroll
