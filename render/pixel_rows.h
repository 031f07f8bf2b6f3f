// pixel_rows.h - whole rows moved from one picture to another.
//
// Rows lie `stride` bytes apart, either sign: a negative stride is a frame
// whose buffer row 0 is its last row in memory (render/pixel_form.h). Rows
// that touch end to end (|stride| == rowBytes) are one stretch in memory
// and are moved as one. Counts of zero or less move nothing. Source and
// destination never overlap (they are different pictures).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/pixel_form.h"

namespace quadroll {

// Copies `rows` rows of `rowBytes` bytes each (whole pixels), the 4-byte
// form setting every fourth byte.
void CopyRows(const PixelKernels& kernels, uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int32_t rows,
              ptrdiff_t rowBytes);

// The same by the form's streaming kernel (render/stream_bytes.h), which
// the caller checked it has.
void StreamRows(const PixelKernels& kernels, uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int32_t rows,
                ptrdiff_t rowBytes);

}  // namespace quadroll
