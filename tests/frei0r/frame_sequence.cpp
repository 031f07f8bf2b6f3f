/*
 * Prepares a render directory and later checks the frames written under it, one at a time, against
 * pictures from a callback. Problems are reported as non-fatal test failures, so both functions
 * run on and still return a result.
 */
#include "tests/frei0r/frame_sequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/frei0r/png_file.h"

namespace frei0r_testing {

namespace {

std::string FramePath(const std::filesystem::path& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "f%03d.png", frame + 1);  // image2 counts from 1
    return (dir / name).string();
}

}  // namespace

InputPictures PrepareRender(const std::filesystem::path& dir, uint32_t width, uint32_t height) {
    // Clears frames of an earlier run, which could otherwise pass for output of this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "frames");
    InputPictures pictures{MakePicture(0, width, height), MakePicture(1, width, height)};
    std::string error;
    if (!WritePng((dir / "a.png").string(), pictures.a, &error)) ADD_FAILURE() << error;
    if (!WritePng((dir / "b.png").string(), pictures.b, &error)) ADD_FAILURE() << error;
    return pictures;
}

SequenceDifference CheckFrameSequence(const std::filesystem::path& dir, int count, uint32_t width, uint32_t height,
                                      const std::function<RgbaImage(int)>& want) {
    SequenceDifference result;
    // Frame indices start at 0, so count is the first index past the end: with 45 frames this
    // looks for f046.png.
    EXPECT_FALSE(std::filesystem::exists(FramePath(dir, count))) << "more frames than " << count << " in " << dir;
    for (int frame = 0; frame < count; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        RgbaImage got;
        std::string error;
        if (!ReadPng(FramePath(dir, frame), &got, &error)) {
            ADD_FAILURE() << error;
            // A missing or wrongly sized frame counts here but leaves largest alone, so largest
            // can be 0 although frames is not.
            ++result.frames;
            continue;
        }
        // Sizes must agree before the pixels are compared; want is not called for a frame that
        // fails here.
        if (got.width != width || got.height != height) {
            ADD_FAILURE() << got.width << "x" << got.height << " instead of " << width << "x" << height;
            ++result.frames;
            continue;
        }
        const ColourDifference d = CompareColour(got, want(frame));
        EXPECT_EQ(d.largest, 0) << d.pixels << " pixels differ";
        if (d.largest > result.largest) result.largest = d.largest;
        if (d.pixels != 0) ++result.frames;
    }
    return result;
}

}  // namespace frei0r_testing
