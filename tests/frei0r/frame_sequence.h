// frame_sequence.h - the two ends of a render through melt: the input
// pictures as PNG files, and the numbered PNG frames melt's avformat
// consumer wrote (avformat:DIR/f%03d.png, numbered from 1) checked against
// the frames expected.
//
// PrepareRender empties dir, makes dir/frames and writes the two test
// pictures (MakePicture 0 and 1) as dir/a.png and dir/b.png; a file it cannot
// write is a test failure.
//
// CheckFrameSequence reads exactly `count` frames (a frame beyond them is a
// failure), each width x height, and compares the colour of frame k (from 0)
// with want(k); every difference is a test failure, named by its frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "tests/frei0r/rgba_image.h"

namespace frei0r_testing {

struct InputPictures {
    RgbaImage a, b;
};

InputPictures PrepareRender(const std::filesystem::path& dir, uint32_t width, uint32_t height);

struct SequenceDifference {
    int largest = 0;  // largest colour byte difference over all frames
    int frames = 0;   // frames with any difference
};

SequenceDifference CheckFrameSequence(const std::filesystem::path& dir, int count, uint32_t width, uint32_t height,
                                      const std::function<RgbaImage(int)>& want);

}  // namespace frei0r_testing
