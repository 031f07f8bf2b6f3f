/*
 * Flattens both pictures to plain RGBA byte vectors, has ModuleFrame render them over the full
 * frame, and copies the result into a new image.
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
    const std::vector<uint8_t> frame =
        testing_support::ModuleFrame(bytes(from), bytes(to), {w, h, 4, false}, progress, effectFlags, options, {0, 0, w, h});
    RgbaImage out(from.width, from.height);
    // The length copied is the frame's own, so it must not exceed width * height * 4 bytes.
    std::memcpy(out.Bytes(), frame.data(), frame.size());
    return out;
}

}  // namespace frei0r_testing
