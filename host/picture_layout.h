// picture_layout.h - the renderer's frame from one request: row stride,
// rectangle origins, style and direction.
//
// Units: widths and columns in pixels (3 bytes each), rows in buffer rows,
// offsets and strides in bytes. All three pictures share the header's width
// and so one stride.
//
// ResolveFrame is the one place that reads a request for the renderer and
// checks it against the host's contract. It accepts exactly the requests
// whose rectangle the width field shows to lie inside the pictures, and
// whose byte offsets fit 32 bits; for any other it returns false and the
// caller draws nothing. Everything behind it (the sequencing and the roll,
// render/frame.h) trusts the resolved frame and never sees the request.
#pragma once

#include <cstdint>

#include "host/quadroll_plugin.h"
#include "render/frame.h"

namespace quadroll {

// (3 * width + 3) / 4 * 4 with 32-bit truncating division. Valid for
// 0 <= width <= kMaxPictureWidth.
constexpr int32_t kMaxPictureWidth = (INT32_MAX - 3) / 3;
constexpr int32_t StrideForWidth(int32_t width) { return (3 * width + 3) / 4 * 4; }

// Reads the int32 width at PICTURE_HEADER_WIDTH_OFFSET of the header.
int32_t PictureHeaderWidth(const void* pictureHeader);

// The style the effect flags choose: horizontal wins when both bits are
// set; with neither, none. Every other bit is ignored.
RollStyle StyleOf(uint32_t effectFlags);

// Fills *frame from the request and returns true, or returns false for a
// request outside the contract (see the header comment of quadroll_plugin.h).
// The reverse option is bit 0 of the options; the other bits are ignored.
bool ResolveFrame(const EffRequest& request, Frame* frame);

}  // namespace quadroll
