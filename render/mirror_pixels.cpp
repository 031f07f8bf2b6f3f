#include "render/mirror_pixels.h"

#if defined(QUADROLL_HAVE_SSSE3_KERNEL)
#include <tmmintrin.h>
#endif

namespace quadroll {

namespace {

uint8_t Darken(uint8_t v, uint8_t amount) { return static_cast<uint8_t>(v > amount ? v - amount : 0); }

// Pixel i alone, three bytes.
void OnePixel(uint8_t* dst, const uint8_t* span, int32_t top, int32_t i, const uint8_t* amounts) {
    const uint8_t* s = span + top - 3 * i;
    for (int b = 0; b < 3; ++b) dst[3 * i + b] = Darken(s[b], amounts[3 * i + b]);
}

}  // namespace

void MirrorPixelsPortable(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                          const uint8_t* amounts) {
    for (int32_t i = 0; i < pixels; ++i) OnePixel(dst, span, top, i, amounts);
}

#if defined(QUADROLL_HAVE_SSE2)
namespace {

// Pixel i in one 4-byte load and store; the fourth byte written lands on
// pixel i + 1, which the caller writes afterwards.
void OnePixelWide(uint8_t* dst, const uint8_t* span, int32_t top, int32_t i, const uint8_t* amounts) {
    const __m128i v = _mm_loadu_si32(span + top - 3 * i);
    _mm_storeu_si32(dst + 3 * i, _mm_subs_epu8(v, _mm_loadu_si32(amounts + 3 * i)));
}

}  // namespace

void MirrorPixelsSse2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                      const uint8_t* amounts) {
    const __m128i m0 = _mm_setr_epi8(-1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i m1 = _mm_slli_si128(m0, 3), m2 = _mm_slli_si128(m0, 6), m3 = _mm_slli_si128(m0, 9);
    int32_t i = 0;
    // Pixels i .. i+3 load 16 bytes from pixel i+3's source on; near the
    // span's end the first pixels go one at a time until that fits.
    for (; i < pixels && top - 3 * (i + 3) + 16 > spanBytes; ++i) {
        if (i + 1 < pixels && top - 3 * i + 4 <= spanBytes) {
            OnePixelWide(dst, span, top, i, amounts);
        } else {
            OnePixel(dst, span, top, i, amounts);
        }
    }
    for (; i + 4 <= pixels; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + top - 3 * (i + 3)));
        __m128i o = _mm_or_si128(_mm_and_si128(_mm_srli_si128(v, 9), m0), _mm_and_si128(_mm_srli_si128(v, 3), m1));
        o = _mm_or_si128(o, _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 3), m2), _mm_and_si128(_mm_slli_si128(v, 9), m3)));
        o = _mm_subs_epu8(o, _mm_loadu_si128(reinterpret_cast<const __m128i*>(amounts + 3 * i)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * i), o);
        _mm_storeu_si32(dst + 3 * i + 8, _mm_srli_si128(o, 8));
    }
    // Past the head, every source has a fourth byte inside the span.
    for (; i + 1 < pixels; ++i) OnePixelWide(dst, span, top, i, amounts);
    if (i < pixels) OnePixel(dst, span, top, i, amounts);
}
#endif

#if defined(QUADROLL_HAVE_SSSE3_KERNEL)
__attribute__((target("ssse3"))) void MirrorPixelsSsse3(uint8_t* dst, const uint8_t* span, int32_t spanBytes,
                                                        int32_t top, int32_t pixels, const uint8_t* amounts) {
    // The last block below loads 16 bytes from the lowest source on, which
    // stays inside the span from six pixels on.
    if (pixels < 6) {
        MirrorPixelsSse2(dst, span, spanBytes, top, pixels, amounts);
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
#endif

}  // namespace quadroll
