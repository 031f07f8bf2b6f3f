// memory_exports.h - what a page or node needs beside the module's two
// exports to use the WebAssembly build: memory it can fill, and the
// pictures in the form a canvas holds them.
//
// The caller owns everything it allocates here and frees it; nothing is
// kept between calls. Pictures cross in two forms:
//  - host pictures, the module's own layout (3 bytes a pixel, rows padded
//    to PICTURE_STRIDE(width), buffer row 0 the picture's bottom line), as
//    quadroll render hands them to the module;
//  - RGBA pictures, as ImageData holds them (4 bytes a pixel, rows of
//    4 * width bytes, the top line first).
// The conversions keep each pixel's three colour bytes and write alpha 255.
// Sizes are at least 1 a side and small enough for 32-bit offsets; the
// caller checks them.
#pragma once

#include <cstdint>

extern "C" {

// malloc and free under names of our own; null when memory cannot grow.
uint8_t* quadroll_alloc(uint32_t bytes);
void quadroll_free(uint8_t* block);

// RGBA (top line first) into a host picture of the same size, and back.
void quadroll_rgba_to_host(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* host);
void quadroll_host_to_rgba(const uint8_t* host, int32_t width, int32_t height, uint8_t* rgba);

// One of the two built-in pictures of quadroll demo (0: the one that rolls
// away, 1: the one uncovered) drawn at width x height (at least 16 x 16)
// into an RGBA picture. Returns 1, or 0 for a size it refuses.
int32_t quadroll_demo_picture(int32_t which, int32_t width, int32_t height, uint8_t* rgba);

}  // extern "C"
