// memory_exports.h - what a page or node needs beside the module's two
// exports to use the WebAssembly build: memory it can fill, frames drawn
// straight on the canvas's own pixel form, and the demo's pictures.
//
// RGBA pictures are laid out as ImageData holds them: 4 bytes a pixel,
// R, G, B, A, rows of 4 * width bytes, the top line first. Their colour
// bytes come out exactly as the module draws the same frame on its own
// 3-byte, bottom-up pictures (render/rgba_frame.h). The caller owns every
// block it allocates here and frees it; nothing is kept between calls.
#pragma once

#include <cstdint>

extern "C" {

// malloc and free under names of our own; null when memory cannot grow.
uint8_t* quadroll_alloc(uint32_t bytes);
void quadroll_free(uint8_t* block);

// The bytes of the blocks quadroll_alloc has handed out and quadroll_free
// has not taken back (as malloc sized them): how a caller finds a leak.
uint32_t quadroll_bytes_in_use();

// The frame at `progress` of the roll from `from` to `to` into `out`, three
// RGBA pictures of width x height that do not overlap. `effectFlags` and
// `options` are the request's (EFFECT_FLAG_*, EFFECT_OPTION_REVERSE). The
// rectangle is counted from the top-left corner, as people see it: inside
// it every pixel is drawn, alpha 255; outside it `out` is not touched.
// Returns 1, or 0 without drawing when the sizes or the rectangle do not
// fit (an empty picture, a side above 16384, more than 64 Mpixels, a
// rectangle that is empty or reaches outside).
int32_t quadroll_render_rgba(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t width, int32_t height,
                             uint32_t effectFlags, uint32_t options, float progress, int32_t rectX, int32_t rectY,
                             int32_t rectWidth, int32_t rectHeight);

// The same frame with the options composed around the roll
// (render/rgba_options.h): `mirror` 0 none, 1 left and right, 2 top and
// bottom, 3 both; `keepAlpha` 1: each pixel keeps the alpha of the pixel it
// shows, else alpha 255. Returns 0 also for a mirror outside 0 .. 3.
// Nothing is allocated.
int32_t quadroll_render_rgba_options(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t width,
                                     int32_t height, uint32_t effectFlags, uint32_t options, float progress,
                                     int32_t rectX, int32_t rectY, int32_t rectWidth, int32_t rectHeight,
                                     int32_t mirror, int32_t keepAlpha);

// One of the two built-in pictures of quadroll demo (0: the one that rolls
// away, 1: the one uncovered) drawn at width x height (at least 16 x 16)
// into an RGBA picture. Returns 1, or 0 for a size it refuses.
int32_t quadroll_demo_picture(int32_t which, int32_t width, int32_t height, uint8_t* rgba);

}  // extern "C"
