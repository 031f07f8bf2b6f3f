// The portable kernels: plain C++ for every processor, and the statement of
// what each vector kernel must compute.
#include <cstring>

#include "render/gather_pixels.h"
#include "render/mirror_pixels.h"
#include "render/saturating_subtract.h"

namespace quadroll {

namespace {

// The comparison comes before the subtraction because the cast would wrap a negative difference:
// 10 darkened by 30 must give 0, not 236.
uint8_t Darken(uint8_t v, uint8_t amount) { return static_cast<uint8_t>(v > amount ? v - amount : 0); }

// A 4-byte pixel's fourth byte: 0xFF, or the source's where alpha is kept.
template <bool kKeepAlpha>
uint8_t Fourth(uint8_t source) {
    return kKeepAlpha ? source : uint8_t{0xFF};
}

template <bool kKeepAlpha>
void DarkenPixels4(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    // Only whole pixels are written: with bytes = 10 the loop handles offsets 0 and 4 and leaves
    // the last two bytes of dst untouched.
    for (ptrdiff_t i = 0; i + 4 <= bytes; i += 4) {
        for (int b = 0; b < 3; ++b) dst[i + b] = Darken(src[i + b], amount);
        dst[i + 3] = Fourth<kKeepAlpha>(src[i + 3]);
    }
}

template <bool kKeepAlpha>
void GatherPixels4(uint8_t* dst, const uint8_t* span, const GatherPixel* pixels, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* s = span + pixels[i].sourceByte;
        uint8_t amount[4];
        // Copied in memory order, so amount[b] belongs to the source byte at the same offset
        // whatever the byte order of the processor. amount[3] is never used.
        std::memcpy(amount, &pixels[i].amount4, 4);
        for (int b = 0; b < 3; ++b) dst[4 * i + b] = Darken(s[b], amount[b]);
        dst[4 * i + 3] = Fourth<kKeepAlpha>(s[3]);
    }
}

template <bool kKeepAlpha>
void MirrorPixels4(uint8_t* dst, const uint8_t* span, int32_t top, int32_t pixels, const uint8_t* amounts) {
    for (int32_t i = 0; i < pixels; ++i) {
        // top is the byte offset of the first output pixel's source, and the sources run downwards
        // from it: top = 12 with four pixels reads offsets 12, 8, 4 and 0.
        const uint8_t* s = span + top - 4 * i;
        for (int b = 0; b < 3; ++b) dst[4 * i + b] = Darken(s[b], amounts[4 * i + b]);
        dst[4 * i + 3] = Fourth<kKeepAlpha>(s[3]);
    }
}

}  // namespace

// Every byte is darkened alike, with no regard to pixel boundaries; a count of 0 writes nothing.
void SubtractSaturating_C(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    for (ptrdiff_t i = 0; i < bytes; ++i) dst[i] = Darken(src[i], amount);
}

void DarkenPixels4_C(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    DarkenPixels4<false>(dst, src, bytes, amount);
}

void DarkenPixels4Alpha_C(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    DarkenPixels4<true>(dst, src, bytes, amount);
}

// The unnamed flag is not needed here, as each pixel is checked against spanBytes on its own.
// GatherPixels_SSE2 relies on that when it hands over its last pixel, or a whole run that is not
// wide.
void GatherPixels_C(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                    int32_t count, bool) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = pixels[i].sourceByte;
        // Four bytes in one load where the fourth is still inside the span;
        // the fourth is never used. Either way the bytes keep memory order.
        uint32_t v = 0;
        // With spanBytes = 12, a source at 8 may load four bytes, but one at 9 only three.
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
            // The last pixel has no successor to overwrite a fourth byte, so it stores three and
            // nothing past 3 * count is touched: three pixels write bytes 0-3, 3-6 and 6-8.
            std::memcpy(dst + 3 * i, &v, 3);
        }
    }
}

void MirrorPixels_C(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                    const uint8_t* amounts) {
    for (int32_t i = 0; i < pixels; ++i) {
        const uint8_t* s = span + top - 3 * i;
        // The amounts follow the output order, so only the source index runs backwards.
        for (int b = 0; b < 3; ++b) dst[3 * i + b] = Darken(s[b], amounts[3 * i + b]);
    }
}

void GatherPixels4_C(uint8_t* dst, const uint8_t* span, int32_t, const GatherPixel* pixels, int32_t count, bool) {
    GatherPixels4<false>(dst, span, pixels, count);
}

void GatherPixels4Alpha_C(uint8_t* dst, const uint8_t* span, int32_t, const GatherPixel* pixels, int32_t count,
                          bool) {
    GatherPixels4<true>(dst, span, pixels, count);
}

// The span's size goes unused: each pixel reads exactly its own four bytes.
void MirrorPixels4_C(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                     const uint8_t* amounts) {
    MirrorPixels4<false>(dst, span, top, pixels, amounts);
}

void MirrorPixels4Alpha_C(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                          const uint8_t* amounts) {
    MirrorPixels4<true>(dst, span, top, pixels, amounts);
}

}  // namespace quadroll
