// The AVX2 kernels. Built only for x86-64 outside Windows, with -mavx2
// (render/CMakeLists.txt), and run only where the processor has AVX2
// (kernel_set.h). Like the SSSE3 file, it calls no inline function of a
// header but the intrinsics (its own templates are local to it); what is
// shorter than a vector goes to the SSE2 kernels.
#include <immintrin.h>

#include "render/gather_pixels.h"
#include "render/mirror_pixels.h"
#include "render/saturating_subtract.h"

namespace quadroll {

namespace {

// The fourth bytes of darkened pixels: set to 0xFF, or, with the alpha
// kept, left as the source's (the amounts are 0 there).
template <bool kKeepAlpha>
inline __m256i WithFourth(__m256i darkened) {
    if constexpr (kKeepAlpha) {
        return darkened;
    } else {
        return _mm256_or_si256(darkened, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    }
}

template <bool kKeepAlpha>
void DarkenPixels4(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    // x86 is little-endian: a pixel's fourth byte is the top byte of its
    // 32-bit lane.
    const __m256i d = _mm256_set1_epi32(static_cast<int>(amount * 0x010101u));
    auto step = [&](ptrdiff_t i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), WithFourth<kKeepAlpha>(_mm256_subs_epu8(v, d)));
    };
    ptrdiff_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        step(i);
        step(i + 32);
        step(i + 64);
        step(i + 96);
    }
    for (; i + 32 <= bytes; i += 32) step(i);
    if (i == bytes) return;
    if (bytes >= 32) {
        // The last eight pixels again: those already written get the same
        // values, as the source is not the destination.
        step(bytes - 32);
        return;
    }
    // Fewer than eight pixels: through a mask, nothing past them touched.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(bytes / 4)), lanes);
    const __m256i v = _mm256_maskload_epi32(reinterpret_cast<const int*>(src), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), mask, WithFourth<kKeepAlpha>(_mm256_subs_epu8(v, d)));
}

template <bool kKeepAlpha>
void MirrorPixels4(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                   const uint8_t* amounts) {
    // Fewer than one vector of pixels: the 16-byte kernel's head and tail.
    if (pixels < 8) {
        if constexpr (kKeepAlpha) {
            MirrorPixels4Alpha_SSE2(dst, span, spanBytes, top, pixels, amounts);
        } else {
            MirrorPixels4_SSE2(dst, span, spanBytes, top, pixels, amounts);
        }
        return;
    }
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    // The amounts may hold anything at the fourth bytes: with the alpha
    // kept they are cleared first.
    const __m256i colour = _mm256_set1_epi32(kKeepAlpha ? 0x00FFFFFF : -1);
    // Pixels i .. i+7 are the 32 bytes from pixel i+7's source on, lanes
    // reversed.
    auto step = [&](int32_t i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span + top - 4 * (i + 7)));
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(amounts + 4 * i));
        if constexpr (kKeepAlpha) a = _mm256_and_si256(a, colour);
        const __m256i o = _mm256_subs_epu8(_mm256_permutevar8x32_epi32(v, reverse), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), WithFourth<kKeepAlpha>(o));
    };
    int32_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        step(i);
        step(i + 8);
    }
    for (; i + 8 <= pixels; i += 8) step(i);
    // The last eight pixels again: those already written get the same
    // values, as the span is not the destination.
    if (i < pixels) step(pixels - 8);
}

template <bool kKeepAlpha>
void GatherPixels4(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels, int32_t count,
                   bool wide) {
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i lowBits = _mm256_set1_epi32(3);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Eight {sourceByte, amount4} records as eight sources and eight
        // amounts.
        const __m256i a = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i)), split);
        const __m256i b = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i + 4)), split);
        const __m256i sources = _mm256_permute2x128_si256(a, b, 0x20);
        const __m256i amounts = _mm256_permute2x128_si256(a, b, 0x31);
        // The lowest and highest source, in every lane.
        __m256i lo = _mm256_min_epi32(sources, _mm256_permute2x128_si256(sources, sources, 1));
        __m256i hi = _mm256_max_epi32(sources, _mm256_permute2x128_si256(sources, sources, 1));
        lo = _mm256_min_epi32(lo, _mm256_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
        hi = _mm256_max_epi32(hi, _mm256_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
        lo = _mm256_min_epi32(lo, _mm256_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1)));
        hi = _mm256_max_epi32(hi, _mm256_shuffle_epi32(hi, _MM_SHUFFLE(2, 3, 0, 1)));
        const int32_t low = _mm256_cvtsi256_si32(lo), high = _mm256_cvtsi256_si32(hi);
        const __m256i offsets = _mm256_sub_epi32(sources, lo);
        __m256i v;
        if (high - low <= 60 && low + 64 <= spanBytes && _mm256_testz_si256(offsets, lowBits)) {
            // Every source a whole pixel into the 64 bytes from the lowest
            // (the back side where it skips a pixel now and then): two
            // loads, each lane taken from either by a 32-bit permute.
            const __m256i lane = _mm256_srli_epi32(offsets, 2);
            const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span + low));
            const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span + low + 32));
            // Lane index 8 and up reads the second load: bit 3 moved to the
            // sign bit the blend looks at.
            const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(lane, 28));
            v = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(w0, lane)),
                                                     _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(w1, lane)),
                                                     upper));
        } else {
            // Anywhere in the span: each source + 4 <= spanBytes.
            v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(span), sources, 1);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), WithFourth<kKeepAlpha>(_mm256_subs_epu8(v, amounts)));
    }
    // Fewer than eight left: one at a time.
    if (i < count) {
        if constexpr (kKeepAlpha) {
            GatherPixels4Alpha_SSE2(dst + 4 * i, span, spanBytes, pixels + i, count - i, wide);
        } else {
            GatherPixels4_SSE2(dst + 4 * i, span, spanBytes, pixels + i, count - i, wide);
        }
    }
}

}  // namespace

void DarkenPixels4_AVX2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    DarkenPixels4<false>(dst, src, bytes, amount);
}

void DarkenPixels4Alpha_AVX2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    DarkenPixels4<true>(dst, src, bytes, amount);
}

void MirrorPixels4_AVX2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                        const uint8_t* amounts) {
    MirrorPixels4<false>(dst, span, spanBytes, top, pixels, amounts);
}

void MirrorPixels4Alpha_AVX2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                             const uint8_t* amounts) {
    MirrorPixels4<true>(dst, span, spanBytes, top, pixels, amounts);
}

void GatherPixels4_AVX2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                        int32_t count, bool wide) {
    GatherPixels4<false>(dst, span, spanBytes, pixels, count, wide);
}

void GatherPixels4Alpha_AVX2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                             int32_t count, bool wide) {
    GatherPixels4<true>(dst, span, spanBytes, pixels, count, wide);
}

}  // namespace quadroll
