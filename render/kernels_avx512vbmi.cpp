// The AVX-512 VBMI kernels. Built only for x86-64 outside Windows, with
// -mavx512f -mavx512bw -mavx512vbmi -mbmi2 (render/CMakeLists.txt), and run
// only where the processor has all four (kernel_set.h). Like the SSSE3
// file, it calls no inline function but the intrinsics.
#include <immintrin.h>

#include "render/shuffle_pixels.h"

namespace quadroll {

void ShufflePixels_AVX512VBMI(uint8_t* dst, const uint8_t* span, const WideShuffleGroup* groups, int32_t count) {
    for (int32_t g = 0; g < count; ++g) {
        const WideShuffleGroup& group = groups[g];
        const uint32_t where = group.where;
        const uint32_t bytes = where & 0xFFu;
        const __mmask64 mask = _bzhi_u64(~0ull, bytes);
        const __m512i v = _mm512_loadu_si512(span + (where >> 8));
        const __m512i order = _mm512_loadu_si512(group.order);
        const __m512i amounts = _mm512_loadu_si512(group.amounts);
        const __m512i o = _mm512_subs_epu8(_mm512_maskz_permutexvar_epi8(mask, order, v), amounts);
        _mm512_mask_storeu_epi8(dst, mask, o);
        dst += bytes;
    }
}

}  // namespace quadroll
