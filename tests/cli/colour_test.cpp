// Every clip says what its numbers mean, and means it: the colour tags read
// back with ffprobe, and a flat colour comes back (decoded as ffmpeg
// decodes it, by those tags) within 2 levels, for each output form of
// render and of join (with --alpha too). join of BT.709-tagged clips keeps
// their tags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_runner.h"

namespace fs = std::filesystem;
using cli_testing::FreshTestFolder;
using cli_testing::RunProgram;
using cli_testing::RunQuadroll;
using cli_testing::RunResult;

namespace {

constexpr int kRgb[3] = {200, 60, 30};  // a warm orange, away from every limit
const char* kColour = "0xC83C1E";

class ColourTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestFolder("quadroll-colour"); }
    void TearDown() override { fs::remove_all(dir_); }

    void Ffmpeg(std::vector<std::string> args) {
        args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
        RunResult r = RunProgram(args, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }

    // colorspace, range, primaries, curve of the first video stream.
    std::string Tags(const std::string& name) {
        RunResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "stream=color_space,color_range,color_primaries,color_transfer", "-of",
                                  "default=nw=1", name},
                                 dir_);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }

    // The largest distance of any pixel of frame `index` from kRgb.
    int FlatError(const std::string& name, int index) {
        RunResult r = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", name, "-vf",
                                  "select=eq(n\\," + std::to_string(index) + ")", "-frames:v", "1", "-f", "rawvideo",
                                  "-pix_fmt", "rgb24", "pipe:1"},
                                 dir_);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_FALSE(r.out.empty()) << name;
        int worst = 0;
        for (size_t i = 0; i < r.out.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<uint8_t>(r.out[i]) - kRgb[i % 3]));
        return worst;
    }

    fs::path dir_;
};

const std::string kSrgbTags =
    "color_range=tv\ncolor_space=bt709\ncolor_transfer=iec61966-2-1\ncolor_primaries=bt709\n";
const std::string kUntagged = "color_range=unknown\ncolor_space=unknown\ncolor_transfer=unknown\ncolor_primaries=unknown\n";

// render: the first frame is FROM whole, a flat picture.
TEST_F(ColourTest, RenderTagsEveryFormAndKeepsAFlatColour) {
    Ffmpeg({"-f", "lavfi", "-i", std::string("color=c=") + kColour + ":s=64x48,format=rgb24", "-frames:v", "1",
            "flat.png"});
    // With alpha, ProRes 4444 writes each frame's tags, which ffprobe reads.
    const struct {
        const char* name;
        std::string tags;
        bool alpha;
    } forms[] = {{"flat.mp4", kSrgbTags, false},  {"flat.mov", kSrgbTags, false},  {"flat.mkv", kSrgbTags, false},
                 {"flat.webm", kSrgbTags, false}, {"flat.gif", kUntagged, false},  // a GIF has no such fields
                 {"alpha.webm", kSrgbTags, true}, {"alpha.mov", kSrgbTags, true}};
    for (const auto& [name, tags, alpha] : forms) {
        SCOPED_TRACE(name);
        std::vector<std::string> args = {"render", "flat.png", "flat.png", "-o", name, "--frames", "4", "-q"};
        if (alpha) args.push_back("--alpha");
        RunResult r = RunQuadroll(args, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(Tags(name), tags);
        const int error = FlatError(name, 0);
        EXPECT_LE(error, 2);
        RecordProperty(std::string("render_error_") + name, error);
    }
}

// join of two flat clips tagged BT.709 (the way a camera tags HD): the
// tags pass on, and the colour comes back in every form, rolled frames
// included (a roll of one colour over itself, away from the curls' shade,
// is the last frame of the transition: TWO whole).
TEST_F(ColourTest, JoinKeepsItsInputsTagsAndColours) {
    for (const char* name : {"one.mp4", "two.mp4"})
        Ffmpeg({"-f", "lavfi", "-i", std::string("color=c=") + kColour + ":s=64x48:r=25:d=2,format=rgb24", "-vf",
                "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-c:v", "libx264", "-colorspace", "bt709",
                "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", name});
    const std::string hd = "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709\n";
    ASSERT_EQ(Tags("one.mp4"), hd);
    // --alpha takes every frame through RGBA and writes the pictures' own
    // sRGB tags, a level further off for lossy VP9.
    const struct {
        const char* name;
        std::string tags;
        bool alpha;
        int largest;
    } forms[] = {{"joined.mp4", hd, false, 2},        {"joined.mov", hd, false, 2},  {"joined.mkv", hd, false, 2},
                 {"joined.webm", hd, false, 2},       {"joined.gif", kUntagged, false, 2},
                 {"alpha.webm", kSrgbTags, true, 3}, {"alpha.mov", kSrgbTags, true, 2}};
    for (const auto& [name, tags, alpha, largest] : forms) {
        SCOPED_TRACE(name);
        std::vector<std::string> args = {"join", "one.mp4", "two.mp4", "-o", name, "-q"};
        if (alpha) args.push_back("--alpha");
        RunResult r = RunQuadroll(args, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(Tags(name), tags);
        int error = 0;
        for (int frame : {0, 49, 74}) error = std::max(error, FlatError(name, frame));
        EXPECT_LE(error, largest);
        RecordProperty(std::string("join_error_") + name, error);
    }
    RunResult lossless = RunQuadroll({"join", "one.mp4", "two.mp4", "-o", "exact.mkv", "--lossless", "-q"}, dir_);
    ASSERT_EQ(lossless.exit_code, 0) << lossless.err;
    EXPECT_EQ(Tags("exact.mkv"), "color_range=pc\ncolor_space=gbr\ncolor_transfer=bt709\ncolor_primaries=bt709\n");
    EXPECT_LE(FlatError("exact.mkv", 0), 2);
}

}  // namespace
