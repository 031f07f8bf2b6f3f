// picture_layout.h - row stride and rectangle origins of one request.
//
// Units: widths and columns in pixels (3 bytes each), rows in buffer rows,
// offsets and strides in bytes. All three pictures share the header's width
// and so one stride.
//
// ResolveFrame is the one place that checks a request against the host's
// contract. It accepts exactly the requests whose rectangle the width field
// shows to lie inside the pictures, and whose byte offsets fit 32 bits; for
// any other it returns false and the caller draws nothing. Everything behind
// it (the sequencing and the roll) trusts the resolved frame.
#pragma once

#include <cstdint>

#include "host/quadroll_plugin.h"

namespace quadroll {

// The rectangle as the renderers see it: three origins that point at the
// rectangle's first pixel in each picture, and the stride between rows.
struct FrameGeometry {
    uint8_t* outOrigin;
    const uint8_t* fromOrigin;
    const uint8_t* toOrigin;
    int32_t stride;      // bytes, > 0
    int32_t rectWidth;   // pixels, >= 0
    int32_t rectHeight;  // rows, may be <= 0 (nothing to draw)
};

// PICTURE_STRIDE with 32-bit truncating division. Valid for
// 0 <= width <= kMaxPictureWidth.
constexpr int32_t kMaxPictureWidth = (INT32_MAX - 3) / 3;
constexpr int32_t StrideForWidth(int32_t width) { return PICTURE_STRIDE(width); }

// Reads the int32 width at PICTURE_HEADER_WIDTH_OFFSET of the header.
int32_t PictureHeaderWidth(const void* pictureHeader);

// Fills *frame from the request and returns true, or returns false for a
// request outside the contract (see the header comment of quadroll_plugin.h).
bool ResolveFrame(const EffRequest& request, FrameGeometry* frame);

}  // namespace quadroll
