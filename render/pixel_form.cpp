/*
 * Picks one pixel form's kernels out of a kernel set and hides from callers whether a plain copy
 * is a memcpy or a kernel pass.
 */
#include "render/pixel_form.h"

#include <cstring>

namespace quadroll {

PixelKernels KernelsFor(const KernelSet& set, int32_t pixelBytes, bool keepAlpha) {
    if (pixelBytes == 4 && keepAlpha) {
        return {4,       set.darken4Alpha, set.gather4Alpha, set.mirror4Alpha, nullptr, nullptr, set.stream4Alpha,
                set.streamFence, false};
    }
    if (pixelBytes == 4) {
        return {4, set.darken4, set.gather4, set.mirror4, nullptr, nullptr, set.stream4, set.streamFence, false,
                set.darkenPair4};
    }
    return {3, set.darken, set.gather, set.mirror, set.shuffle, set.wideShuffle, set.stream, set.streamFence, true};
}

void DarkenBytes(const PixelKernels& kernels, uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    if (bytes <= 0) return;
    // A 4-byte copy that forces opaque alpha must still reach the kernel, since memcpy would carry
    // the source's fourth bytes over.
    if (amount == 0 && kernels.copiesWhole) {
        std::memcpy(dst, src, static_cast<size_t>(bytes));
        return;
    }
    kernels.darken(dst, src, bytes, amount);
}

uint32_t GatherAmount(int32_t pixelBytes, uint8_t darken) {
    // Darken 10 gives bytes 10, 10, 10, 0 for 4-byte pixels, so subtracting leaves alpha alone.
    const uint8_t bytes[4] = {darken, darken, darken, pixelBytes == 4 ? uint8_t{0} : darken};
    uint32_t amount4;
    std::memcpy(&amount4, bytes, 4);
    return amount4;
}

}  // namespace quadroll
