// The WebAssembly SIMD128 kernels. Built only for wasm32 with -msimd128
// (render/CMakeLists.txt), where a module that holds them cannot load
// without SIMD, so the set is chosen whenever the build has it. The same
// bytes as the portable kernels (kernels_c.cpp): little-endian lanes, the
// fourth byte of a 4-byte pixel the top byte of its 32-bit lane.
#include <wasm_simd128.h>

#include <cstring>

#include "render/gather_pixels.h"
#include "render/mirror_pixels.h"
#include "render/saturating_subtract.h"

namespace quadroll {

namespace {

uint8_t Darken(uint8_t v, uint8_t amount) { return static_cast<uint8_t>(v > amount ? v - amount : 0); }

// Colour bytes darkened lane by lane; the fourth byte of each pixel is set
// after, whatever its amount was.
v128_t DarkenPixel(v128_t v, v128_t amount4, v128_t alpha) { return wasm_v128_or(wasm_u8x16_sub_sat(v, amount4), alpha); }

}  // namespace

void SubtractSaturating_SIMD128(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    const v128_t a = wasm_u8x16_splat(amount);
    ptrdiff_t i = 0;
    for (; i + 16 <= bytes; i += 16) wasm_v128_store(dst + i, wasm_u8x16_sub_sat(wasm_v128_load(src + i), a));
    for (; i < bytes; ++i) dst[i] = Darken(src[i], amount);
}

void DarkenPixels4_SIMD128(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    const v128_t a = wasm_i32x4_splat(static_cast<int32_t>(amount * 0x010101u));
    const v128_t alpha = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    uint8_t* d = dst;
    const uint8_t* s = src;
    uint8_t* const end = dst + (bytes & ~ptrdiff_t{3});
    // A pixel at a time up to a 16-byte boundary of the output: a store
    // across two cache lines costs about two. Only for 4-byte aligned
    // output, where 4-byte steps reach such a boundary.
    if ((reinterpret_cast<uintptr_t>(d) & 3) == 0) {
        for (; d < end && (reinterpret_cast<uintptr_t>(d) & 15) != 0; d += 4, s += 4) {
            wasm_v128_store32_lane(d, DarkenPixel(wasm_v128_load32_zero(s), a, alpha), 0);
        }
    }
    // Copies (most of a frame's bytes) only set the fourth bytes: a
    // subtraction of 0 changes nothing, and the loop is one instruction a
    // vector shorter without it.
    if (amount == 0) {
        for (; end - d >= 64; d += 64, s += 64) {
            const v128_t v0 = wasm_v128_load(s);
            const v128_t v1 = wasm_v128_load(s + 16);
            const v128_t v2 = wasm_v128_load(s + 32);
            const v128_t v3 = wasm_v128_load(s + 48);
            wasm_v128_store(d, wasm_v128_or(v0, alpha));
            wasm_v128_store(d + 16, wasm_v128_or(v1, alpha));
            wasm_v128_store(d + 32, wasm_v128_or(v2, alpha));
            wasm_v128_store(d + 48, wasm_v128_or(v3, alpha));
        }
    }
    // Four vectors a step: the loop's own count and test once for 64 bytes.
    for (; end - d >= 64; d += 64, s += 64) {
        const v128_t v0 = wasm_v128_load(s);
        const v128_t v1 = wasm_v128_load(s + 16);
        const v128_t v2 = wasm_v128_load(s + 32);
        const v128_t v3 = wasm_v128_load(s + 48);
        wasm_v128_store(d, DarkenPixel(v0, a, alpha));
        wasm_v128_store(d + 16, DarkenPixel(v1, a, alpha));
        wasm_v128_store(d + 32, DarkenPixel(v2, a, alpha));
        wasm_v128_store(d + 48, DarkenPixel(v3, a, alpha));
    }
    for (; end - d >= 16; d += 16, s += 16) wasm_v128_store(d, DarkenPixel(wasm_v128_load(s), a, alpha));
    // The last pixels one vector lane each, as the head's.
    for (; d < end; d += 4, s += 4) wasm_v128_store32_lane(d, DarkenPixel(wasm_v128_load32_zero(s), a, alpha), 0);
}

namespace {

// Two rows' 64 bytes: the first row's four loads, the second's, then the
// stores. Copies (amount 0) only set the fourth bytes, as above.
template <bool kCopy>
void DarkenPairStep(uint8_t* d, const uint8_t* s, ptrdiff_t stride, v128_t a, v128_t alpha) {
    const auto pixel = [&](v128_t v) { return kCopy ? wasm_v128_or(v, alpha) : DarkenPixel(v, a, alpha); };
    const v128_t v0 = wasm_v128_load(s);
    const v128_t v1 = wasm_v128_load(s + 16);
    const v128_t v2 = wasm_v128_load(s + 32);
    const v128_t v3 = wasm_v128_load(s + 48);
    const v128_t w0 = wasm_v128_load(s + stride);
    const v128_t w1 = wasm_v128_load(s + stride + 16);
    const v128_t w2 = wasm_v128_load(s + stride + 32);
    const v128_t w3 = wasm_v128_load(s + stride + 48);
    wasm_v128_store(d, pixel(v0));
    wasm_v128_store(d + 16, pixel(v1));
    wasm_v128_store(d + 32, pixel(v2));
    wasm_v128_store(d + 48, pixel(v3));
    wasm_v128_store(d + stride, pixel(w0));
    wasm_v128_store(d + stride + 16, pixel(w1));
    wasm_v128_store(d + stride + 32, pixel(w2));
    wasm_v128_store(d + stride + 48, pixel(w3));
}

}  // namespace

void DarkenPixelPairs4_SIMD128(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount, ptrdiff_t stride) {
    const v128_t a = wasm_i32x4_splat(static_cast<int32_t>(amount * 0x010101u));
    const v128_t alpha = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    uint8_t* d = dst;
    const uint8_t* s = src;
    uint8_t* const end = dst + (bytes & ~ptrdiff_t{3});
    // Both rows' stores 16-byte aligned where one head brings both there.
    if (((reinterpret_cast<uintptr_t>(d) & 3) | (static_cast<uintptr_t>(stride) & 15)) == 0) {
        for (; d < end && (reinterpret_cast<uintptr_t>(d) & 15) != 0; d += 4, s += 4) {
            wasm_v128_store32_lane(d, DarkenPixel(wasm_v128_load32_zero(s), a, alpha), 0);
            wasm_v128_store32_lane(d + stride, DarkenPixel(wasm_v128_load32_zero(s + stride), a, alpha), 0);
        }
    }
    if (amount == 0) {
        for (; end - d >= 64; d += 64, s += 64) DarkenPairStep<true>(d, s, stride, a, alpha);
    }
    for (; end - d >= 64; d += 64, s += 64) DarkenPairStep<false>(d, s, stride, a, alpha);
    for (; end - d >= 16; d += 16, s += 16) {
        wasm_v128_store(d, DarkenPixel(wasm_v128_load(s), a, alpha));
        wasm_v128_store(d + stride, DarkenPixel(wasm_v128_load(s + stride), a, alpha));
    }
    for (; d < end; d += 4, s += 4) {
        wasm_v128_store32_lane(d, DarkenPixel(wasm_v128_load32_zero(s), a, alpha), 0);
        wasm_v128_store32_lane(d + stride, DarkenPixel(wasm_v128_load32_zero(s + stride), a, alpha), 0);
    }
}

void GatherPixels4_SIMD128(uint8_t* dst, const uint8_t* span, int32_t, const GatherPixel* pixels, int32_t count,
                           bool) {
    const v128_t alpha = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    static_assert(sizeof(GatherPixel) == 8, "a GatherPixel is its source and its amounts, 4 bytes each");
    int32_t i = 0;
    // Four pixels a vector: their table entries in two loads, the sources
    // into the lanes one by one, darkened and stored together.
    for (; i + 4 <= count; i += 4) {
        const v128_t low = wasm_v128_load(pixels + i);
        const v128_t high = wasm_v128_load(pixels + i + 2);
        const v128_t amounts = wasm_i32x4_shuffle(low, high, 1, 3, 5, 7);
        v128_t v = wasm_v128_load32_zero(span + wasm_i32x4_extract_lane(low, 0));
        v = wasm_v128_load32_lane(span + wasm_i32x4_extract_lane(low, 2), v, 1);
        v = wasm_v128_load32_lane(span + wasm_i32x4_extract_lane(high, 0), v, 2);
        v = wasm_v128_load32_lane(span + wasm_i32x4_extract_lane(high, 2), v, 3);
        wasm_v128_store(dst + 4 * i, DarkenPixel(v, amounts, alpha));
    }
    for (; i < count; ++i) {
        const v128_t v = wasm_v128_load32_zero(span + pixels[i].sourceByte);
        const v128_t amount = wasm_i32x4_splat(static_cast<int32_t>(pixels[i].amount4));
        wasm_v128_store32_lane(dst + 4 * i, DarkenPixel(v, amount, alpha), 0);
    }
}

void MirrorPixels4_SIMD128(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                           const uint8_t* amounts) {
    const v128_t alpha = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    int32_t i = 0;
    // Four pixels a vector: sources top - 4i .. top - 4i - 12, put in reverse.
    for (; i + 4 <= pixels; i += 4) {
        const v128_t v = wasm_v128_load(span + top - 4 * i - 12);
        const v128_t reversed = wasm_i32x4_shuffle(v, v, 3, 2, 1, 0);
        const v128_t a = wasm_v128_load(amounts + 4 * i);
        wasm_v128_store(dst + 4 * i, DarkenPixel(reversed, a, alpha));
    }
    for (; i < pixels; ++i) {
        const uint8_t* s = span + top - 4 * i;
        for (int b = 0; b < 3; ++b) dst[4 * i + b] = Darken(s[b], amounts[4 * i + b]);
        dst[4 * i + 3] = 0xFF;
    }
}

}  // namespace quadroll
