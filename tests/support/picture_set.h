// picture_set.h - three pictures of one width with guard bytes around each,
// the way a host lays them out, for tests that check what a call writes.
//
// Every picture is `rows` buffer rows of `stride` bytes, stride as the module
// computes it. kGuard bytes of a known pattern sit before and after each
// picture, so a stray read-modify-write or write is caught by IntactOutside.
#pragma once

#include <cstdint>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/support/noise.h"

namespace testing_support {

constexpr int32_t kGuard = 64;

struct PictureSet {
    int32_t width = 0;
    int32_t rows = 0;
    int32_t stride = 0;
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    std::vector<uint8_t> from, to, out;  // each with guards

    PictureSet(int32_t width, int32_t rows, uint32_t seed);

    uint8_t* outBits() { return out.data() + kGuard; }
    const uint8_t* fromBits() const { return from.data() + kGuard; }
    const uint8_t* toBits() const { return to.data() + kGuard; }
    size_t pictureBytes() const { return static_cast<size_t>(stride) * static_cast<size_t>(rows); }

    // A request for the whole picture or a part of it.
    EffRequest Request(float progress, uint32_t effectFlags, uint8_t options, int32_t rectX, int32_t rectY,
                       int32_t rectWidth, int32_t rectHeight);
    EffRequest Request(float progress, uint32_t effectFlags, uint8_t options = 0) {
        return Request(progress, effectFlags, options, 0, 0, width, rows);
    }

    // Pixel (x, row) of a picture with guards.
    static const uint8_t* Pixel(const std::vector<uint8_t>& picture, int32_t stride, int32_t x, int32_t row) {
        return picture.data() + kGuard + static_cast<size_t>(row) * stride + 3 * static_cast<size_t>(x);
    }
};

}  // namespace testing_support
