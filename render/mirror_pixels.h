// mirror_pixels.h - the back of the roll: pixels whose sources step back one
// pixel at a time, darkened byte by byte.
//
// For 0 <= i < pixels and b in 0 .. 2:
//   dst[3i + b] = max(span[top - 3i + b] - amounts[3i + b], 0)
// The caller guarantees pixels >= 0, top - 3 (pixels - 1) >= 0 and
// top + 3 <= spanBytes (every source pixel lies in span[0 .. spanBytes)),
// and that amounts[0 .. 3 pixels + 16) is readable (the vectors load past
// the last pixel's amounts and ignore what they find there). Exactly the
// 3 x pixels bytes from dst on are written, and nothing outside
// span[0 .. spanBytes) is read. dst never overlaps span.
//
// Three kernels compute the same bytes: a portable loop; an SSE2 one, four
// pixels per vector put in reverse by byte shifts (SSE2 is the baseline of
// both builds); and an SSSE3 one, five pixels per vector put in reverse by
// one byte shuffle, chosen at run time when the processor has it. The
// check reads what the compiler's runtime learnt about the processor when
// the module was loaded; the module itself keeps nothing.
#pragma once

#include <cstdint>

#include "render/saturating_subtract.h"

#if defined(QUADROLL_HAVE_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUADROLL_HAVE_SSSE3_KERNEL 1
#endif

namespace quadroll {

void MirrorPixelsPortable(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                          const uint8_t* amounts);
#if defined(QUADROLL_HAVE_SSE2)
void MirrorPixelsSse2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                      const uint8_t* amounts);
#endif
#if defined(QUADROLL_HAVE_SSSE3_KERNEL)
// Call only where CpuHasSsse3() is true.
void MirrorPixelsSsse3(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                       const uint8_t* amounts);
#endif

// Whether this processor runs MirrorPixelsSsse3; false where it is not built.
inline bool CpuHasSsse3() {
#if defined(QUADROLL_HAVE_SSSE3_KERNEL)
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

inline void MirrorPixels(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                         const uint8_t* amounts) {
#if defined(QUADROLL_HAVE_SSSE3_KERNEL)
    if (CpuHasSsse3()) {
        MirrorPixelsSsse3(dst, span, spanBytes, top, pixels, amounts);
        return;
    }
#endif
#if defined(QUADROLL_HAVE_SSE2)
    MirrorPixelsSse2(dst, span, spanBytes, top, pixels, amounts);
#else
    MirrorPixelsPortable(dst, span, spanBytes, top, pixels, amounts);
#endif
}

}  // namespace quadroll
