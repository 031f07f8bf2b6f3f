// fit_exports.h - pictures fitted to the transition's size exactly as
// quadroll render fits them, so that the page's frames of a picture of
// another size are the command line's: the same boxes (common/cover_crop.h,
// common/contain_box.h) and the same scaler (stb_image_resize, sRGB, its
// default filters), called with the same arguments as cli/pictures.
//
// Pictures are RGBA, top line first, 4 * width bytes a row. Nothing is
// kept between calls; the scaler's scratch is had for the call.
#pragma once

#include <cstdint>

extern "C" {

// What quadroll_fit_rgba's `flags` say.
enum : uint32_t {
    QUADROLL_FIT_CONTAIN = 1,           // fit inside and pad, else cover and crop evenly
    QUADROLL_FIT_PICTURE_ALPHA = 2,     // the picture's alpha is kept (scaled as RGBA), else it is opaque
    QUADROLL_FIT_TRANSPARENT_PAD = 4,   // the padding has alpha 0, else 255
};

// `in` (width x height) fitted to outWidth x outHeight into `out`, which
// does not overlap it. The padding's colour is `padRgb`, 0xRRGGBB. Without
// QUADROLL_FIT_PICTURE_ALPHA the picture's own alpha bytes are not read and
// it comes out opaque. A picture of the output's size is copied as it is.
// Returns 1, or 0 without a whole output when a size is outside the limits
// or memory for the scaler cannot grow.
int32_t quadroll_fit_rgba(const uint8_t* in, int32_t width, int32_t height, uint8_t* out, int32_t outWidth,
                          int32_t outHeight, uint32_t flags, uint32_t padRgb);

// Where quadroll_fit_rgba's picture goes, into box[0..3] (x, y, width,
// height): with QUADROLL_FIT_CONTAIN its place in the output, else the
// part of the picture kept. Returns 1, or 0 for a size outside the limits.
int32_t quadroll_fit_box(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, uint32_t flags,
                         int32_t* box);

}  // extern "C"
