#include "tests/frei0r/module_reference.h"

#include <vector>

#include "tests/support/frame_request.h"
#include "tests/support/module_loader.h"

namespace frei0r_testing {

namespace {

size_t Stride(uint32_t width) { return PICTURE_STRIDE(size_t{width}); }

std::vector<uint8_t> ToBottomUp(const RgbaImage& image) {
    const size_t stride = Stride(image.width);
    std::vector<uint8_t> picture(stride * image.height, 0xA5);
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = picture.data() + (image.height - 1 - y) * stride;
        for (uint32_t x = 0; x < image.width; ++x) {
            for (int c = 0; c < 3; ++c) row[3 * x + c] = image.At(x, y, c);
        }
    }
    return picture;
}

}  // namespace

RgbaImage RenderThroughModule(const RgbaImage& from, const RgbaImage& to, float progress, uint32_t effectFlags,
                              uint8_t options) {
    const uint32_t w = from.width, h = from.height;
    std::vector<uint8_t> fromBits = ToBottomUp(from), toBits = ToBottomUp(to);
    std::vector<uint8_t> outBits(fromBits.size(), 0x5A);
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    const int32_t width = static_cast<int32_t>(w);
    testing_support::SetHeaderWidth(header, width);
    const EffRequest request = testing_support::FrameRequest(outBits.data(), fromBits.data(), toBits.data(), header,
                                                             progress, effectFlags, options,
                                                             {0, 0, width, static_cast<int32_t>(h)});
    testing_support::Module().apply(1, &request);

    RgbaImage out(w, h);
    const size_t stride = Stride(w);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = outBits.data() + (h - 1 - y) * stride;
        for (uint32_t x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) out.At(x, y, c) = row[3 * x + c];
            out.At(x, y, 3) = 0xFF;
        }
    }
    return out;
}

}  // namespace frei0r_testing
