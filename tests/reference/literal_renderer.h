// literal_renderer.h - the plain, literal renderer every faster path is
// checked against.
//
// It walks the steps of a frame exactly as they are written: copy the whole
// rectangle, copy the finished quarters over it, then let the roll overwrite
// its quarter line by line and pixel by pixel. It shares no code with the
// module. It is slow on purpose and must stay obvious.
//
// It assumes a request inside the host's contract (the module's own checks
// decide what happens outside it).
#pragma once

#include <cstdint>

#include "host/quadroll_plugin.h"

namespace literal {

int32_t ApplyEffect(int32_t enable, const EffRequest* request);

int32_t RollPiece(const uint8_t* rolledPicture, const uint8_t* revealedPicture, uint8_t* outPicture,
                  int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn, int32_t pieceRow,
                  int32_t bytesPerPixel, int32_t pictureOnBack, float percent, int32_t rollType,
                  double radiusFactor, int32_t stride);

}  // namespace literal
