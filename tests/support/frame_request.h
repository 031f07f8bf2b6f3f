// frame_request.h - builds the request a host hands the module, from three
// pictures the caller owns and a PICTURE_HEADER_SIZE-byte header it fills here.
//
// No checks: tests build out-of-contract requests on purpose.
#pragma once

#include <cstdint>

#include "host/quadroll_plugin.h"

namespace testing_support {

struct FrameRect {
    int32_t x, y, width, height;  // pixels and buffer rows
};

// Stores `width` where the module reads it.
void SetHeaderWidth(uint8_t* header, int32_t width);

EffRequest FrameRequest(uint8_t* outBits, const uint8_t* fromBits, const uint8_t* toBits, const uint8_t* header,
                        float progress, uint32_t effectFlags, uint8_t options, FrameRect rect);

}  // namespace testing_support
