// dib_picture.h - moving a frei0r frame into the module's picture layout and
// back.
//
// A frei0r frame is width x height pixels of 4 bytes (R, G, B, A in memory
// for F0R_COLOR_MODEL_RGBA8888), rows tightly packed, the top line first.
// The module's picture is what the editor hands over: a bottom-up DIB,
// 3 bytes per pixel in B, G, R order, rows padded to StrideForWidth(width)
// bytes, buffer row 0 being the bottom line. Converting this way round keeps
// the quarters where the editor shows them (Q1 top left).
//
// Callers guarantee: width > 0, height > 0, width <= kMaxPictureWidth, and
// buffers of width * height * 4 bytes (frame) and StrideForWidth(width) *
// height bytes (picture). Padding bytes of the picture are left alone.
#pragma once

#include <cstdint>

namespace quadroll_frei0r {

// frame (top-down RGBA) -> picture (bottom-up BGR); alpha is dropped.
void FrameToDib(const uint32_t* frame, uint32_t width, uint32_t height, uint8_t* picture);

// picture (bottom-up BGR) -> frame (top-down RGBA), every alpha byte 0xFF.
void DibToFrame(const uint8_t* picture, uint32_t width, uint32_t height, uint32_t* frame);

}  // namespace quadroll_frei0r
