/*
 * Fits an RGBA picture to another size, either by cropping it to cover the output or by placing it
 * whole inside padding. Sizes are checked first, and a picture already of the output's size is
 * only copied. Covering scales the chosen crop straight into the caller's buffer, while containing
 * scales into a temporary one, paints the padding and then lays the rows over it. The box query
 * picks its box with the same helpers but touches no pixels.
 */
#include "adapters/wasm/fit_exports.h"

#include <cstdlib>
#include <cstring>

#include "common/contain_box.h"
#include "common/cover_crop.h"
#include "common/picture_limits.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

using quadroll_common::CropBox;

namespace {

// Both sides are widened before the multiplication, so the product is not formed in int32_t.
// Negative sizes would wrap to huge counts, so callers check sizes first.
size_t Pixels(int32_t width, int32_t height) { return static_cast<size_t>(width) * static_cast<size_t>(height); }

// `crop` of the RGBA picture `in` (a row `stride` bytes) scaled to
// width x height into the RGBA `out` (alpha 255 when the picture is
// opaque), as cli/pictures scales: an opaque picture as RGB, one with
// alpha as RGBA with the colour weighted by the alpha.
bool ScaleCrop(const uint8_t* in, size_t stride, const CropBox& crop, bool alpha, uint8_t* out, int32_t width,
               int32_t height) {
    // The stride stays that of the whole picture, so each step down skips the columns outside the
    // crop. With stride 400, a crop at x 10, y 2 starts at byte 2 * 400 + 10 * 4 = 840.
    const uint8_t* first = in + static_cast<size_t>(crop.y) * stride + static_cast<size_t>(crop.x) * 4;
    if (alpha)
        return stbir_resize_uint8_srgb(first, crop.width, crop.height, static_cast<int>(stride), out, width, height,
                                       width * 4, 4, 3, 0) != 0;
    auto* rgbIn = static_cast<uint8_t*>(std::malloc(Pixels(crop.width, crop.height) * 3));
    auto* rgbOut = static_cast<uint8_t*>(std::malloc(Pixels(width, height) * 3));
    bool ok = rgbIn != nullptr && rgbOut != nullptr;
    if (ok) {
        // Packs the crop tightly as RGB, leaving out every fourth byte, so the rows passed to the
        // scaler are crop.width * 3 bytes apart.
        for (int32_t y = 0; y < crop.height; ++y)
            for (int32_t x = 0; x < crop.width; ++x)
                std::memcpy(rgbIn + (static_cast<size_t>(y) * crop.width + x) * 3,
                            first + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 3);
        ok = stbir_resize_uint8_srgb(rgbIn, crop.width, crop.height, crop.width * 3, rgbOut, width, height,
                                     width * 3, 3, STBIR_ALPHA_CHANNEL_NONE, 0) != 0;
    }
    // On this opaque path `out` is written only once the scaler has succeeded.
    if (ok) {
        for (size_t i = 0; i < Pixels(width, height); ++i) {
            std::memcpy(out + 4 * i, rgbOut + 3 * i, 3);
            out[4 * i + 3] = 255;
        }
    }
    // Reached on failure too: if just one allocation succeeded it is still released, and free
    // ignores null.
    std::free(rgbIn);
    std::free(rgbOut);
    return ok;
}

// `in` as it is, opaque unless its alpha is kept.
void CopyPicture(const uint8_t* in, size_t pixels, bool alpha, uint8_t* out) {
    std::memcpy(out, in, pixels * 4);
    if (!alpha)
        for (size_t i = 0; i < pixels; ++i) out[4 * i + 3] = 255;
}

}  // namespace

extern "C" {

int32_t quadroll_fit_rgba(const uint8_t* in, int32_t width, int32_t height, uint8_t* out, int32_t outWidth,
                          int32_t outHeight, uint32_t flags, uint32_t padRgb) {
    using quadroll_common::SizeFits;
    if (in == nullptr || out == nullptr || !SizeFits(width, height) || !SizeFits(outWidth, outHeight)) return 0;
    const bool alpha = (flags & QUADROLL_FIT_PICTURE_ALPHA) != 0;
    const size_t stride = static_cast<size_t>(width) * 4;
    if (width == outWidth && height == outHeight) {
        CopyPicture(in, Pixels(width, height), alpha, out);
        return 1;
    }
    if ((flags & QUADROLL_FIT_CONTAIN) == 0)
        return ScaleCrop(in, stride, quadroll_common::CoverCrop(width, height, outWidth, outHeight), alpha, out,
                         outWidth, outHeight)
                   ? 1
                   : 0;

    const CropBox box = quadroll_common::ContainBox(width, height, outWidth, outHeight);
    const size_t outStride = static_cast<size_t>(outWidth) * 4;
    // The picture inside, scaled first so that a refusal leaves nothing half-drawn.
    uint8_t* inner = nullptr;
    // `inner` stays null when the box has the picture's own size; the row loop below then copies
    // straight from `in`.
    if (box.width != width || box.height != height) {
        inner = static_cast<uint8_t*>(std::malloc(Pixels(box.width, box.height) * 4));
        if (inner == nullptr) return 0;
        if (!ScaleCrop(in, stride, CropBox{0, 0, width, height}, alpha, inner, box.width, box.height)) {
            std::free(inner);
            return 0;
        }
    }
    // The casts keep the low eight bits, so 0x102030 gives 16, 32, 48 and bits above the lowest 24
    // are ignored.
    const uint8_t pad[4] = {static_cast<uint8_t>(padRgb >> 16), static_cast<uint8_t>(padRgb >> 8),
                            static_cast<uint8_t>(padRgb),
                            static_cast<uint8_t>((flags & QUADROLL_FIT_TRANSPARENT_PAD) != 0 ? 0 : 255)};
    // Fills the whole output, the picture's place included, so it must come before the rows are
    // laid down.
    for (size_t i = 0; i < Pixels(outWidth, outHeight); ++i) std::memcpy(out + 4 * i, pad, 4);
    for (int32_t y = 0; y < box.height; ++y) {
        uint8_t* row = out + static_cast<size_t>(box.y + y) * outStride + static_cast<size_t>(box.x) * 4;
        // Rows of `inner` already have their final alpha from ScaleCrop; unscaled rows get theirs
        // in CopyPicture.
        if (inner != nullptr)
            std::memcpy(row, inner + static_cast<size_t>(y) * box.width * 4, static_cast<size_t>(box.width) * 4);
        else
            CopyPicture(in + static_cast<size_t>(y) * stride, static_cast<size_t>(box.width), alpha, row);
    }
    std::free(inner);
    return 1;
}

int32_t quadroll_fit_box(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, uint32_t flags,
                         int32_t* box) {
    using quadroll_common::SizeFits;
    // On a refusal `box` is left unwritten.
    if (box == nullptr || !SizeFits(width, height) || !SizeFits(outWidth, outHeight)) return 0;
    const CropBox b = (flags & QUADROLL_FIT_CONTAIN) != 0
                          ? quadroll_common::ContainBox(width, height, outWidth, outHeight)
                          : quadroll_common::CoverCrop(width, height, outWidth, outHeight);
    box[0] = b.x;
    box[1] = b.y;
    box[2] = b.width;
    box[3] = b.height;
    return 1;
}

}  // extern "C"
