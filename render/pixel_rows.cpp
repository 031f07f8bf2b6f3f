#include "render/pixel_rows.h"

#include <cstring>

namespace quadroll {

void DarkenBytes(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    if (amount == 0) {
        if (bytes > 0) std::memcpy(dst, src, static_cast<size_t>(bytes));
        return;
    }
    // Written so that the compiler turns it into a saturating subtract.
    for (ptrdiff_t i = 0; i < bytes; ++i) {
        const uint8_t v = src[i];
        dst[i] = static_cast<uint8_t>(v > amount ? v - amount : 0);
    }
}

void CopyRows(uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int32_t rows, ptrdiff_t rowBytes) {
    if (rowBytes <= 0) return;
    for (int32_t r = 0; r < rows; ++r) {
        std::memcpy(dst + r * stride, src + r * stride, static_cast<size_t>(rowBytes));
    }
}

}  // namespace quadroll
