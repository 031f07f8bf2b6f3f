// quadroll0r_stack inside Debian's ffmpeg, the way docs/ffmpeg.md uses it:
// the two pictures side by side (hstack), the filter through ffmpeg's
// frei0r filter, the left part cropped. Every frame ffmpeg writes must
// equal the frame `quadroll render --frames n` writes for the same
// pictures, byte for byte.
//
// The sizes cover both ways ffmpeg hands the frames over: a stacked width
// that is a multiple of 16 comes with tight rows and the frame time; an odd
// picture width is padded to a multiple of 16 (its rows are aligned
// otherwise) and comes without a time, so the filter counts the frames. The
// colour path is lossless: PNG (RGB) in, RGBA through the filter, RGB out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/frei0r/png_file.h"
#include "tests/frei0r/rgba_image.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using frei0r_testing::MakePicture;
using frei0r_testing::ReadPng;
using frei0r_testing::RgbaImage;
using frei0r_testing::WritePng;
using testing_support::RunProgram;

constexpr int kFps = 25;

struct FilterCase {
    const char* name;
    uint32_t width, height;
    bool padded;       // pad=ceil(iw/16)*16 and the width parameter
    bool vertical, reverse;
    int frames;        // n
    int startFrame;    // the transition's first frame in the stream
    int outputFrames;  // frames ffmpeg writes
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

std::string Number(int value) { return std::to_string(value); }

std::string FilterGraph(const FilterCase& c) {
    const std::string params = Number(c.frames) + "|" + Number(kFps) + "|" + std::to_string(double(c.startFrame) / kFps) +
                               "|" + (c.vertical ? "y" : "n") + "|" + (c.reverse ? "y" : "n");
    if (!c.padded) return "[0][1]hstack,format=rgba,frei0r=quadroll0r_stack:" + params + ",crop=iw/2:ih:0:0,format=rgb24";
    return "[0][1]hstack,pad=ceil(iw/16)*16:ih,format=rgba,frei0r=quadroll0r_stack:" + params + "|1000|" +
           Number(static_cast<int>(c.width)) + ",crop=" + Number(static_cast<int>(c.width)) + ":ih:0:0,format=rgb24";
}

std::string FrameName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.png", i);
    return name;
}

class StackFfmpegTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(StackFfmpegTest, FramesEqualTheCommandLineRender) {
    const FilterCase& c = GetParam();
    const fs::path work = fs::path(QUADROLL_STACK_WORK_DIR) / c.name;
    fs::remove_all(work);
    fs::create_directories(work / "cli");
    fs::create_directories(work / "ffmpeg");
    std::string error;
    const std::string from = (work / "from.png").string(), to = (work / "to.png").string();
    ASSERT_TRUE(WritePng(from, MakePicture(0, c.width, c.height), &error)) << error;
    ASSERT_TRUE(WritePng(to, MakePicture(1, c.width, c.height), &error)) << error;

    std::vector<std::string> render = {QUADROLL_CLI, "render", from, to, "--frames", Number(c.frames),
                                       "-o", (work / "cli" / "%02d.png").string(), "--quiet",
                                       "--style", c.vertical ? "vertical" : "horizontal"};
    if (c.reverse) render.push_back("--reverse");
    ASSERT_EQ(RunProgram(render, {}, (work / "render.log").string()), 0) << "see " << (work / "render.log");

    const std::vector<std::string> ffmpeg = {QUADROLL_FFMPEG, "-nostdin", "-v", "error", "-y",
                                             "-loop", "1", "-framerate", Number(kFps), "-i", from,
                                             "-loop", "1", "-framerate", Number(kFps), "-i", to,
                                             "-filter_complex", FilterGraph(c), "-frames:v", Number(c.outputFrames), "-start_number", "0",
                                             (work / "ffmpeg" / "%02d.png").string()};
    ASSERT_EQ(RunProgram(ffmpeg, {"FREI0R_PATH=" QUADROLL_FREI0R_DIR}, (work / "ffmpeg.log").string()), 0)
        << "see " << (work / "ffmpeg.log");

    for (int k = 0; k < c.outputFrames; ++k) {
        const int i = std::clamp(k - c.startFrame, 0, c.frames - 1);
        RgbaImage got, expected;
        ASSERT_TRUE(ReadPng((work / "ffmpeg" / FrameName(k)).string(), &got, &error)) << error;
        ASSERT_TRUE(ReadPng((work / "cli" / FrameName(i)).string(), &expected, &error)) << error;
        ASSERT_EQ(got.width, c.width);
        ASSERT_EQ(got.height, c.height);
        const auto difference = frei0r_testing::CompareColour(got, expected);
        EXPECT_EQ(difference.pixels, 0u) << "ffmpeg frame " << k << " against transition frame " << i
                                         << ": largest difference " << difference.largest;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, StackFfmpegTest,
    ::testing::Values(FilterCase{"even_horizontal", 64, 48, false, false, false, 7, 0, 9},
                      FilterCase{"even_vertical_reverse_late", 64, 48, false, true, true, 5, 3, 9},
                      FilterCase{"odd_vertical_padded", 33, 25, true, true, false, 6, 1, 8},
                      FilterCase{"odd_reverse_padded", 321, 19, true, false, true, 7, 0, 8}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

}  // namespace
