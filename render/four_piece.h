// four_piece.h - one frame of the four-piece roll.
//
// The rectangle is split into four quarters, each halfWUp x halfHUp pixels
// (rows and columns of the rectangle, buffer order):
//   Q1  columns 0 .. halfWUp-1,      rows halfH .. rectHeight-1   phase 1
//   Q2  columns halfW .. rectWidth-1, rows halfH .. rectHeight-1  phase 2
//   Q3  columns halfW .. rectWidth-1, rows 0 .. halfHUp-1         phase 3
//   Q4  columns 0 .. halfWUp-1,      rows 0 .. halfHUp-1          phase 4
// with halfW = w / 2, halfWUp = (w + (w & 1)) / 2, likewise for the height;
// an odd size shares its middle line between two quarters, and the later
// quarter draws it again. In a bottom-up picture Q1 .. Q4 are top left, top
// right, bottom right, bottom left on screen.
//
// With frame.mirrorColumns the frame drawn is the mirror, left to right, of
// the one the mirrored pictures give, each pixel read and written at its
// own place; nothing else changes.
//
// The frame is trusted (frame.h). Writes exactly the
// output rectangle (every pixel of it when rectWidth > 0 and rectHeight > 0,
// nothing otherwise) and reads the two sources only inside it.
//
// The bytes are those of the steps taken one after another (the rolled
// picture copied whole, the finished quarters copied over it, the moving
// quarter rolled over that), but each output byte is written once: the frame
// is composed row by row from whichever of the three writes last. A frame
// whose rectangle is large against the last-level cache writes it past the
// cache (render/stream_bytes.h) and ends with one store fence.
#pragma once

#include <cstdint>

#include "render/frame.h"

namespace quadroll {

// progress 0.0 .. 1.0 over the transition; any float is valid input.
void RenderFrame(const Frame& frame, float progress);

}  // namespace quadroll
