/*
 * Renders reference frames through ModuleFrame and derives from them what the mirror and alpha
 * options should yield. RenderThroughModule hands both pictures over as byte vectors and turns the
 * result back into an RgbaImage. RenderComposition builds on it: it mirrors the pictures, renders,
 * mirrors back, and for kept alpha sends PositionCoded pictures down the same path to learn which
 * source pixel an output pixel shows.
 */
#include "tests/frei0r/module_reference.h"

#include <cstring>
#include <vector>

#include "tests/support/module_frame.h"

namespace frei0r_testing {

RgbaImage RenderThroughModule(const RgbaImage& from, const RgbaImage& to, float progress, uint32_t effectFlags,
                              uint8_t options) {
    const int32_t w = static_cast<int32_t>(from.width), h = static_cast<int32_t>(from.height);
    auto bytes = [](const RgbaImage& image) {
        return std::vector<uint8_t>(image.Bytes(), image.Bytes() + image.pixels.size() * 4);
    };
    // Both pictures are described by from's size, so to must have the same one.
    const std::vector<uint8_t> frame =
        testing_support::ModuleFrame(bytes(from), bytes(to), {w, h, 4, false}, progress, effectFlags, options, {0, 0, w, h});
    RgbaImage out(from.width, from.height);
    std::memcpy(out.Bytes(), frame.data(), frame.size());
    return out;
}

// Applying it twice with the same flags gives the image back, which lets RenderComposition undo
// the mirror after rendering.
RgbaImage Mirrored(const RgbaImage& image, bool columns, bool rows) {
    RgbaImage out(image.width, image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            out.pixels[size_t{y} * image.width + x] =
                image.pixels[size_t{rows ? image.height - 1 - y : y} * image.width + (columns ? image.width - 1 - x : x)];
    return out;
}

namespace {

// The offset 32 leaves room for a darkening of 30 without passing below 0; at 223 pixels a side
// the largest code is 32 + 222 = 254, still within a byte.
RgbaImage PositionCoded(uint32_t width, uint32_t height, bool from) {
    RgbaImage image(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            image.At(x, y, 0) = static_cast<uint8_t>(32 + x);
            image.At(x, y, 1) = static_cast<uint8_t>(32 + y);
            image.At(x, y, 2) = from ? 255 : 128;
            image.At(x, y, 3) = 255;
        }
    }
    return image;
}

}  // namespace

RgbaImage RenderComposition(const RgbaImage& from, const RgbaImage& to, float progress, uint32_t effectFlags,
                            uint8_t options, bool mirrorColumns, bool mirrorRows, bool keepAlpha, bool* decoded) {
    *decoded = true;
    const auto composed = [&](const RgbaImage& a, const RgbaImage& b) {
        return Mirrored(RenderThroughModule(Mirrored(a, mirrorColumns, mirrorRows), Mirrored(b, mirrorColumns, mirrorRows),
                                            progress, effectFlags, options),
                        mirrorColumns, mirrorRows);
    };
    RgbaImage want = composed(from, to);
    if (!keepAlpha || from.width > 223 || from.height > 223) return want;
    const RgbaImage coded = composed(PositionCoded(from.width, from.height, true), PositionCoded(from.width, from.height, false));
    for (uint32_t y = 0; y < from.height; ++y) {
        for (uint32_t x = 0; x < from.width; ++x) {
            const int blue = coded.At(x, y, 2);
            // Darkened FROM pixels have blue 225 to 255, TO pixels 98 to 128, so 192 separates
            // them.
            const bool fromShown = blue >= 192;
            const int darkening = (fromShown ? 255 : 128) - blue;
            // For example, coded bytes 27, 40, 245 mean FROM darkened by 10, so sx = 27 + 10 - 32
            // = 5 and sy = 40 + 10 - 32 = 18.
            const int sx = coded.At(x, y, 0) + darkening - 32, sy = coded.At(x, y, 1) + darkening - 32;
            if (darkening < 0 || darkening > 30 || sx < 0 || sy < 0 || sx >= static_cast<int>(from.width) ||
                sy >= static_cast<int>(from.height)) {
                *decoded = false;
                continue;
            }
            // The coded pictures went through the same mirrors, so (sx, sy) already counts in the
            // unmirrored pictures.
            want.At(x, y, 3) = (fromShown ? from : to).At(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy), 3);
        }
    }
    return want;
}

}  // namespace frei0r_testing
