// roll_piece.h - draws one rolling piece of the output picture.
//
// The three picture pointers point at the same rectangle origin in the
// rolled picture (rolled away), the revealed picture and the output; the
// piece is pieceWidth x pieceHeight pixels at (pieceColumn, pieceRow) of
// that rectangle. Rows are `stride` bytes apart in all three pictures.
//
// rollType decides what a line is and its order (L = buffer line of logical
// line k):
//   1  columns, L(k) = k          rolls from the last column toward column 0
//   2  columns, L(k) = n - 1 - k  rolls from column 0 toward the last column
//   3  rows,    L(k) = n - 1 - k  rolls from row 0 toward the last row
//   4  rows,    L(k) = k          rolls from the last row toward row 0
// percent (binary32) runs 0 .. 100 over the roll; radiusFactor (binary64)
// scales the cylinder, 0.305 for types 1 and 2, 0.405 for types 3 and 4.
//
// Every pixel of the piece is written exactly once; nothing outside the
// piece is read from either picture or written to the output. The caller
// guarantees that the piece lies inside the three pictures. Returns 1 on
// every path.
//
// Arguments no caller passes, and what they do:
//   rollType other than 1 .. 4, or n <= 0   nothing is written
//   m <= 0                                   lines are decided, none drawn
//   bytesPerPixel other than 3               nothing is written: the back and
//                                            front sides only know 3-byte
//                                            pixels, so no layout would agree
//   pictureOnBack other than 1               ignored: the back shows the
//                                            rolled picture
//   radiusFactor <= 0                        no cylinder: lines before the
//                                            near edge X - R show the rolled
//                                            picture, lines after it the
//                                            revealed one; a line exactly on
//                                            it shows either, undarkened
//   radiusFactor infinite                    every line shows either picture
//                                            unchanged
//   radiusFactor NaN, or percent NaN / -inf  the piece shows the rolled
//                                            picture unchanged
#pragma once

#include <cstdint>

#include <cstddef>

#include "render/kernel_set.h"
#include "render/pixel_form.h"

namespace quadroll {

int32_t RollPiece(const uint8_t* rolledPicture, const uint8_t* revealedPicture, uint8_t* outPicture,
                  int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn, int32_t pieceRow,
                  int32_t bytesPerPixel, int32_t pictureOnBack, float percent, int32_t rollType,
                  double radiusFactor, int32_t stride);

// The same, drawn with the given kernel set; RollPiece takes the active one.
int32_t RollPieceWith(const KernelSet& kernels, const uint8_t* rolledPicture, const uint8_t* revealedPicture,
                      uint8_t* outPicture, int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn,
                      int32_t pieceRow, int32_t bytesPerPixel, int32_t pictureOnBack, float percent,
                      int32_t rollType, double radiusFactor, int32_t stride);

// The drawing of both, for pixels of either form (render/pixel_form.h):
// offsets in pixels, rows rowStep bytes apart (either sign). rollType and
// the piece as above; nothing else is checked.
void DrawRollingPiece(const PixelKernels& kernels, const uint8_t* rolledPicture, const uint8_t* revealedPicture,
                      uint8_t* outPicture, int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn,
                      int32_t pieceRow, float percent, int32_t rollType, double radiusFactor, ptrdiff_t rowStep);

}  // namespace quadroll
