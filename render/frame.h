// frame.h - one frame as the renderer takes it: three pictures, the
// rectangle, the style and the direction.
//
// The host side fills it from the host's request and checks it first
// (host/picture_layout.h); the renderer reads nothing of the request but
// this, and trusts it: the rectangle lies inside all three pictures.
// Buffer rows and columns throughout; all three pictures share one stride.
// Pixels are of either form (render/pixel_form.h): the editor's 3-byte
// ones, or 4-byte ones in rows of either order, a frame whose buffer row 0
// is its last row in memory having a negative stride.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quadroll {

enum class RollStyle : uint8_t {
    kNone,        // no quarter rolls: the frame shows the rolled picture
    kHorizontal,  // the quarters roll sideways, across their columns
    kVertical,    // the quarters roll across their rows
};

struct Frame {
    // The rectangle's first pixel in each picture.
    uint8_t* outOrigin;
    const uint8_t* fromOrigin;  // the picture the transition starts from
    const uint8_t* toOrigin;    // the picture it ends on
    ptrdiff_t stride;           // bytes from buffer row r to row r + 1, != 0
    int32_t rectWidth;          // pixels, >= 0
    int32_t rectHeight;         // rows; zero or less draws nothing
    RollStyle style;
    bool reverse;               // played backwards, the two pictures' roles exchanged
    int32_t pixelBytes = 3;     // 3 or 4
    // 4-byte pixels only: each output pixel's fourth byte is that of the
    // source pixel it shows, not 0xFF.
    bool keepAlpha = false;
    // Draws the mirror, left to right inside the rectangle, of the frame of
    // the two pictures so mirrored, reading and writing each pixel once at
    // its own place: no mirrored copies.
    bool mirrorColumns = false;
};

}  // namespace quadroll
