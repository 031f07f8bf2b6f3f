// even_progress.h - the progress of one frame of a transition drawn as
// `count` evenly spaced frames: frame 0 shows 0, frame count - 1 shows 1,
// frame i between them i / (count - 1), divided in float.
//
// Every place that turns a frame number into the renderer's progress (the
// command-line host, the frei0r filter that reads it from the frame time,
// the Python module) uses this one function, so their frames are the same
// bytes. Indices outside 0 .. count - 1 are clamped; a count below 2 gives
// 0 for index 0 and below, 1 above it.
#pragma once

#include <cstdint>

namespace quadroll {

inline float EvenFrameProgress(int32_t index, int32_t count) {
    if (index <= 0) return 0.0f;
    if (index >= count - 1) return 1.0f;
    return static_cast<float>(index) / static_cast<float>(count - 1);
}

}  // namespace quadroll
