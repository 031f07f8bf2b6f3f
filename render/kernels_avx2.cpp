// The AVX2 kernels. Built only for x86-64 outside Windows, with -mavx2
// (render/CMakeLists.txt), and run only where the processor has AVX2
// (kernel_set.h). Like the SSSE3 file, it calls no inline function but the
// intrinsics.
#include <immintrin.h>

#include "render/saturating_subtract.h"

namespace quadroll {

void DarkenPixels4_AVX2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    // x86 is little-endian: a pixel's fourth byte is the top byte of its
    // 32-bit lane.
    const __m256i d = _mm256_set1_epi32(static_cast<int>(amount * 0x010101u));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    auto step = [&](ptrdiff_t i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_subs_epu8(v, d), alpha));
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
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), mask, _mm256_or_si256(_mm256_subs_epu8(v, d), alpha));
}

}  // namespace quadroll
