// pixel_rows.h - the byte moves every renderer is built from.
//
// All pointers address 3-byte pixels in pictures whose rows lie `stride`
// bytes apart. Counts of zero or less move nothing. Source and destination
// never overlap (they are different pictures).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/kernel_set.h"

namespace quadroll {

// dst[i] = src[i] - amount, floored at 0, for i < bytes: amount 0 is a copy,
// any other the set's darken kernel.
void DarkenBytes(const KernelSet& kernels, uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);

// Copies `rows` rows of `rowBytes` bytes each.
void CopyRows(uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int32_t rows, ptrdiff_t rowBytes);

}  // namespace quadroll
