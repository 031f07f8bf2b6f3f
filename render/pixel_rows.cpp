#include "render/pixel_rows.h"

#include <cstring>

namespace quadroll {

void DarkenBytes(const KernelSet& kernels, uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    if (amount == 0) {
        if (bytes > 0) std::memcpy(dst, src, static_cast<size_t>(bytes));
        return;
    }
    kernels.darken(dst, src, bytes, amount);
}

void CopyRows(uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int32_t rows, ptrdiff_t rowBytes) {
    if (rowBytes <= 0) return;
    for (int32_t r = 0; r < rows; ++r) {
        std::memcpy(dst + r * stride, src + r * stride, static_cast<size_t>(rowBytes));
    }
}

}  // namespace quadroll
