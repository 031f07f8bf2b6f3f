#include "render/pixel_rows.h"

namespace quadroll {

namespace {

// Stretches are copied this many bytes at a time: well below the size from
// which the C library's memcpy writes past the caches (a share of the
// last-level cache); 1 MB stretches measured worse at 1280x720 than a
// memcpy a row, 128 KB and 256 KB alike.
constexpr ptrdiff_t kCopyChunk = ptrdiff_t{128} << 10;

// Where the rows are one stretch: its offset from row 0, else -1 (a
// stretch never starts at a negative offset from row 0 but for a negative
// stride, whose stretch starts at its last row).
bool OneStretch(ptrdiff_t stride, int32_t rows, ptrdiff_t rowBytes, ptrdiff_t* start) {
    if (stride == rowBytes) {
        *start = 0;
        return true;
    }
    if (stride == -rowBytes) {
        *start = ptrdiff_t{rows - 1} * stride;
        return true;
    }
    return false;
}

}  // namespace

void CopyRows(const PixelKernels& kernels, uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int32_t rows,
              ptrdiff_t rowBytes) {
    if (rowBytes <= 0 || rows <= 0) return;
    ptrdiff_t start = 0;
    if (!OneStretch(stride, rows, rowBytes, &start)) {
        for (int32_t r = 0; r < rows; ++r) DarkenBytes(kernels, dst + r * stride, src + r * stride, rowBytes, 0);
        return;
    }
    // One memcpy per row paid each call's start and the prefetcher's
    // restart on every row.
    const ptrdiff_t bytes = rowBytes * rows;
    for (ptrdiff_t i = 0; i < bytes; i += kCopyChunk) {
        const ptrdiff_t n = bytes - i < kCopyChunk ? bytes - i : kCopyChunk;
        DarkenBytes(kernels, dst + start + i, src + start + i, n, 0);
    }
}

void StreamRows(const PixelKernels& kernels, uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int32_t rows,
                ptrdiff_t rowBytes) {
    if (rowBytes <= 0 || rows <= 0) return;
    ptrdiff_t start = 0;
    if (OneStretch(stride, rows, rowBytes, &start)) {
        kernels.stream(dst + start, src + start, rowBytes * rows, 0, nullptr);
        return;
    }
    for (int32_t r = 0; r < rows; ++r) kernels.stream(dst + r * stride, src + r * stride, rowBytes, 0, nullptr);
}

}  // namespace quadroll
