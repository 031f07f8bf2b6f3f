/*
 * Converts two pictures to the module's row layout, has the loaded module draw one frame over a
 * copy of FROM, and converts the result back. Both conversions use the same row flip and channel
 * mapping, so pixels the module leaves alone return with their FROM colours.
 */
#include "tests/support/module_frame.h"

#include <gtest/gtest.h>

#include "host/quadroll_plugin.h"
#include "tests/support/module_loader.h"

namespace testing_support {

std::vector<uint8_t> ModuleFrame(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to,
                                 const TopDownLayout& layout, float progress, uint32_t effectFlags, uint8_t options,
                                 FrameRect screenRect) {
    const int32_t w = layout.width, h = layout.height;
    const size_t stride = PICTURE_STRIDE(static_cast<size_t>(w)), px = static_cast<size_t>(layout.pixel_bytes);
    // Reversed swaps 0 and 2 and keeps 1; being its own inverse, it serves both directions.
    auto channel = [&](int c) { return layout.reversed ? 2 - c : c; };
    auto toHost = [&](const std::vector<uint8_t>& picture) {
        // Zero filling gives the row padding a fixed value: at width 5, pixels take 15 of a row's
        // 16 bytes.
        std::vector<uint8_t> bits(stride * static_cast<size_t>(h), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    bits[static_cast<size_t>(h - 1 - y) * stride + 3 * static_cast<size_t>(x) + c] =
                        picture[(static_cast<size_t>(y) * w + x) * px + channel(c)];
        return bits;
    };
    std::vector<uint8_t> fromBits = toHost(from), toBits = toHost(to), outBits = fromBits;
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    SetHeaderWidth(header, w);
    // Buffer rows count from the bottom line of the picture.
    screenRect.y = h - (screenRect.y + screenRect.height);
    // For example, with h 10, a rectangle at y 2 of height 3 now starts at buffer row 5.
    const EffRequest request =
        FrameRequest(outBits.data(), fromBits.data(), toBits.data(), header, progress, effectFlags, options, screenRect);
    // A failed call is recorded without stopping, so the caller still gets a frame back.
    EXPECT_EQ(Module().apply(1, &request), 1);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * px, 0xFF);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[(static_cast<size_t>(y) * w + x) * px + channel(c)] =
                    outBits[static_cast<size_t>(h - 1 - y) * stride + 3 * static_cast<size_t>(x) + c];
    return out;
}

}  // namespace testing_support
