// rgba_frame.h - one frame of the four-piece roll on 4-byte pixels, drawn
// in the host's own buffers.
//
// Pixels are 4 bytes, R, G, B, A in memory (frei0r's RGBA8888, OBS's
// RGBA, the browser's ImageData). A frame is three pictures of one layout,
// each given by the address of its buffer row 0 and one signed row step:
// buffer row r starts at row0 + r x rowStep. The roll is defined on buffer
// rows with row 0 at the bottom of the picture (the editor's bottom-up
// pictures), so a top-down frame is handed in as its last row with a
// negative step (TopDownRgbaFrame) and drawn in place; any other order
// works alike. The rectangle is in buffer rows and columns.
//
// The colour bytes come out exactly as the module draws the same frame on
// the 3-byte pictures converted from these (render/pixel_form.h); the
// fourth byte of every output pixel in the rectangle is 0xFF; nothing
// outside the rectangle is read or written. The output may not overlap a
// source. Nothing is allocated or kept; calls for different outputs may
// run at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/frame.h"
#include "render/mirror.h"

namespace quadroll {

struct RgbaFrame {
    uint8_t* out;          // buffer row 0 of each picture
    const uint8_t* from;   // the picture the transition starts from
    const uint8_t* to;     // the picture it ends on
    ptrdiff_t rowStep;     // bytes from buffer row r to row r + 1, any sign, |rowStep| >= 4 x the rows' width
    int32_t rectX, rectY;  // the rectangle's first column and buffer row
    int32_t rectWidth, rectHeight;  // zero or less draws nothing; 4 x rectWidth fits in int32_t
    RollStyle style;
    bool reverse;          // played backwards, the two pictures' roles exchanged
};

// progress 0.0 .. 1.0 over the transition; any float is valid input. The
// caller guarantees the rectangle lies inside the three pictures.
void RenderRgbaFrame(const RgbaFrame& frame, float progress);

// The same colour bytes, and each output pixel's fourth byte that of the
// source pixel whose colour it shows (straight alpha: the darkening leaves
// it alone), in the same single pass.
void RenderRgbaFrameKeepingAlpha(const RgbaFrame& frame, float progress);

// Either of the two mirrored (render/mirror.h): the mirror, inside the
// rectangle, of the frame drawn on the two pictures mirrored there. It
// costs what the plain frame costs: rows are taken from the rectangle's
// last row with the row step negated, and mirrored columns are drawn at
// their mirrored places (Frame::mirrorColumns).
void RenderRgbaFrame(const RgbaFrame& frame, float progress, Mirror mirror, bool keepAlpha);

// A whole top-down frame of width x height pixels, rows 4 x width bytes
// apart, first row at the lowest address: buffer row 0 is its last row.
RgbaFrame TopDownRgbaFrame(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t width, int32_t height,
                           RollStyle style, bool reverse);

}  // namespace quadroll
