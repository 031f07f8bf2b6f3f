// shuffle_pixels.h - scattered pixels drawn a few at a time: the part of the
// roll's back side where the sources skip columns.
//
// A group is up to five output pixels whose sources all lie within 16
// consecutive bytes of a span. For group g, with load = g.where >> 8 and
// bytes = g.where & 0xFF, at output byte o (the sum of the bytes of the
// groups before it) and for 0 <= b < bytes:
//   dst[o + b] = max(span[load + g.order[b]] - g.amounts[b], 0)
// The plan that makes the groups guarantees load + 16 <= the span's readable
// bytes, bytes in 3 .. 15, order[b] < 16 for b < bytes and 0x80 from `bytes`
// on, and amounts 0 from `bytes` on. Both numbers share one word because
// the kernel is bound by its loads.
//
// The kernel (_SSSE3) does one 16-byte load, byte shuffle, saturating
// subtract and 16-byte store per group, so it also writes up to 16 - bytes
// bytes past each group. The plan lets it only where later writes of the
// same row cover those bytes, and makes groups only for a kernel set that
// has a shuffle kernel (kernel_set.h). Nothing outside the 16 bytes from
// each group's load is read; dst never overlaps span.
#pragma once

#include <cstdint>

namespace quadroll {

struct ShuffleGroup {
    uint8_t order[16];
    uint8_t amounts[16];
    // (first of the 16 source bytes, from the span's start) << 8 | output
    // bytes (3 x pixels)
    uint32_t where;

    int32_t Load() const { return static_cast<int32_t>(where >> 8); }
    int32_t Bytes() const { return static_cast<int32_t>(where & 0xFFu); }
};

// The most pixels a group holds: five fill 15 of the 16 bytes.
constexpr int32_t kGroupPixels = 5;

// The same over a 64-byte window, for a kernel that permutes bytes across
// a whole 64-byte vector (_AVX512VBMI): up to 21 pixels whose sources lie
// within 64 consecutive bytes of the span, load + 64 <= the span's readable
// bytes, bytes in 3 .. 63, order[b] < 64 for b < bytes. Its store is masked
// to the group's bytes, so it writes exactly the groups' bytes, nothing past
// them. Where sources skip a pixel or two (the roll's back side near its
// edge) a group holds about four times the pixels of a 16-byte one.
struct WideShuffleGroup {
    uint8_t order[64];
    uint8_t amounts[64];
    uint32_t where;  // as in ShuffleGroup

    int32_t Load() const { return static_cast<int32_t>(where >> 8); }
    int32_t Bytes() const { return static_cast<int32_t>(where & 0xFFu); }
};
constexpr int32_t kWideGroupPixels = 21;
// Loads must fit the 24 bits `where` keeps for them.
constexpr int32_t kMaxGroupSpanBytes = 1 << 24;

using ShuffleKernel = void (*)(uint8_t* dst, const uint8_t* span, const ShuffleGroup* groups, int32_t count);
using WideShuffleKernel = void (*)(uint8_t* dst, const uint8_t* span, const WideShuffleGroup* groups,
                                   int32_t count);

#if defined(QUADROLL_X86_KERNELS)
void ShufflePixels_SSSE3(uint8_t* dst, const uint8_t* span, const ShuffleGroup* groups, int32_t count);
#endif
#if defined(QUADROLL_AVX512_KERNELS)
void ShufflePixels_AVX512VBMI(uint8_t* dst, const uint8_t* span, const WideShuffleGroup* groups, int32_t count);
#endif

}  // namespace quadroll
