// The portable kernels: plain C++ for every processor, and the statement of
// what each vector kernel must compute.
#include <cstring>

#include "render/gather_pixels.h"
#include "render/mirror_pixels.h"
#include "render/saturating_subtract.h"

namespace quadroll {

namespace {

uint8_t Darken(uint8_t v, uint8_t amount) { return static_cast<uint8_t>(v > amount ? v - amount : 0); }

}  // namespace

void SubtractSaturating_C(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    for (ptrdiff_t i = 0; i < bytes; ++i) dst[i] = Darken(src[i], amount);
}

void DarkenPixels4_C(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    for (ptrdiff_t i = 0; i + 4 <= bytes; i += 4) {
        for (int b = 0; b < 3; ++b) dst[i + b] = Darken(src[i + b], amount);
        dst[i + 3] = 0xFF;
    }
}

void GatherPixels_C(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                    int32_t count, bool) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = pixels[i].sourceByte;
        // Four bytes in one load where the fourth is still inside the span;
        // the fourth is never used. Either way the bytes keep memory order.
        uint32_t v = 0;
        if (s + 4 <= spanBytes) {
            std::memcpy(&v, span + s, 4);
        } else {
            std::memcpy(&v, span + s, 3);
        }
        v = SubtractSaturating4_C(v, pixels[i].amount4);
        // The fourth byte lands on the next pixel of this run, written next.
        if (i + 1 < count) {
            std::memcpy(dst + 3 * i, &v, 4);
        } else {
            std::memcpy(dst + 3 * i, &v, 3);
        }
    }
}

void MirrorPixels_C(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                    const uint8_t* amounts) {
    for (int32_t i = 0; i < pixels; ++i) {
        const uint8_t* s = span + top - 3 * i;
        for (int b = 0; b < 3; ++b) dst[3 * i + b] = Darken(s[b], amounts[3 * i + b]);
    }
}

void GatherPixels4_C(uint8_t* dst, const uint8_t* span, int32_t, const GatherPixel* pixels, int32_t count, bool) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* s = span + pixels[i].sourceByte;
        uint8_t amount[4];
        std::memcpy(amount, &pixels[i].amount4, 4);
        for (int b = 0; b < 3; ++b) dst[4 * i + b] = Darken(s[b], amount[b]);
        dst[4 * i + 3] = 0xFF;
    }
}

void MirrorPixels4_C(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                     const uint8_t* amounts) {
    for (int32_t i = 0; i < pixels; ++i) {
        const uint8_t* s = span + top - 4 * i;
        for (int b = 0; b < 3; ++b) dst[4 * i + b] = Darken(s[b], amounts[4 * i + b]);
        dst[4 * i + 3] = 0xFF;
    }
}

}  // namespace quadroll
