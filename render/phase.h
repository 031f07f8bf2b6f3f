// phase.h - where a frame lies in the four-phase transition.
//
// Units: progress 0.0 .. 1.0, framePercent and percent 0 .. 100, all IEEE
// binary32 computed in binary32 arithmetic. Phase bounds are compared on the
// float's bit pattern read as a signed 32-bit integer, so -0.0, negative
// values and NaNs with the sign bit set fall into phase 1, and +inf or NaNs
// with the sign bit clear into no phase. Any float is valid input.
#pragma once

#include <cstdint>

namespace quadroll {

// The raw bits of a float; the one way this code looks inside a float.
uint32_t FloatBits(float value);

// progress x 100, then 100 - that when reversed, each rounded to binary32.
float FramePercent(float progress, bool reverse);

// 1 .. 4, or 0 when framePercent lies beyond every phase. A value equal to a
// bound belongs to the lower phase.
int32_t ChoosePhase(float framePercent);

// The moving quarter's own progress: (framePercent - 25 * (phase - 1)) x 4.
// phase is 1 .. 4.
float PhasePercent(float framePercent, int32_t phase);

}  // namespace quadroll
