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
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/even_progress.h"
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

// Used both as the input frame rate and as the filter's second parameter; the two must agree for
// the start time in FilterGraph to fall on startFrame.
constexpr int kFps = 25;

// The cases fill this by position, so the order of the fields matters. The last three have
// defaults, and a case that leaves them out runs the filter without the optional parameters.
struct FilterCase {
    const char* name;
    uint32_t width, height;
    bool padded;       // pad=ceil(iw/16)*16 and the width parameter
    bool vertical, reverse;
    int frames;        // n
    int startFrame;    // the transition's first frame in the stream
    int outputFrames;  // frames ffmpeg writes
    // The options after the first seven parameters, and `quadroll render`'s
    // flags for them; keep alpha gives both RGBA PNGs with noise in alpha.
    const char* mirror = "none";
    const char* easing = "linear";
    bool alpha = false;
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

std::string Number(int value) { return std::to_string(value); }

// False makes FilterGraph end the parameter list early, so the plain cases also cover the filter
// with its later parameters left unset.
bool HasOptions(const FilterCase& c) {
    return std::string(c.mirror) != "none" || std::string(c.easing) != "linear" || c.alpha;
}

// Builds the -filter_complex text: stack the pictures, convert to RGBA, run the filter, crop the
// left part, choose the output format. The filter's parameters are positional and separated by
// "|"; 5 frames starting at frame 3, vertical and reversed, give "5|25|0.120000|y|y", as 3 / 25 is
// 0.12 seconds.
std::string FilterGraph(const FilterCase& c) {
    const std::string params = Number(c.frames) + "|" + Number(kFps) + "|" + std::to_string(double(c.startFrame) / kFps) +
                               "|" + (c.vertical ? "y" : "n") + "|" + (c.reverse ? "y" : "n");
    const std::string mirror = c.mirror;
    const std::string options = !HasOptions(c) ? "" :
        std::string("|") + (mirror == "horizontal" || mirror == "both" ? "y" : "n") + "|" +
        (mirror == "vertical" || mirror == "both" ? "y" : "n") + "|" + c.easing + "|" + (c.alpha ? "y" : "n");
    // Without kept alpha the output is plain RGB; with it the alpha must survive into the PNG so
    // that the test can compare it.
    const std::string out = c.alpha ? ",format=rgba" : ",format=rgb24";
    if (!c.padded) {
        // Parameters cannot be skipped, so when options follow, the sixth and seventh places have
        // to be filled first. Without options they are left off.
        const std::string width = options.empty() ? "" : "|1000|0";
        return "[0][1]hstack,format=rgba,frei0r=quadroll0r_stack:" + params + width + options + ",crop=iw/2:ih:0:0" + out;
    }
    // Two pictures 33 wide stack to 66 and are padded to 80. Half of that is 40, not 33, so the
    // crop names the picture width itself, and the filter receives it as its seventh parameter.
    return "[0][1]hstack,pad=ceil(iw/16)*16:ih,format=rgba,frei0r=quadroll0r_stack:" + params + "|1000|" +
           Number(static_cast<int>(c.width)) + options + ",crop=" + Number(static_cast<int>(c.width)) + ":ih:0:0" + out;
}

// An RGBA PNG of `rgb`'s colours with alpha noise, made by ffmpeg.
void AddAlpha(const std::string& rgb, const std::string& rgba, int seed, const std::string& log) {
    // For seed 0 the pixel X = 2, Y = 3 gets (74 + 303 + 6) mod 256 = 127, for seed 1 (76 + 309 +
    // 6) mod 256 = 135, so the two pictures carry different alpha. The quotes around the
    // expression below keep its comma from ending the filter in ffmpeg's parser.
    const std::string a = "mod(X*" + Number(37 + seed) + "+Y*" + Number(101 + 2 * seed) + "+X*Y,256)";
    const std::vector<std::string> make = {QUADROLL_FFMPEG, "-nostdin", "-v", "error", "-y", "-i", rgb, "-vf",
                                           "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='" + a + "'",
                                           "-pix_fmt", "rgba", rgba};
    ASSERT_EQ(RunProgram(make, {}, log), 0) << "see " << log;
}

// Must give the same names as the "%02d.png" patterns passed to both programs, since the tests
// look their output up through it.
std::string FrameName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.png", i);
    return name;
}

class StackFfmpegTest : public ::testing::TestWithParam<FilterCase> {};

// Writes the two pictures, renders the transition with the command line tool into cli, runs the
// stacked stream through ffmpeg into ffmpeg, then compares the PNGs pair by pair. Both programs
// read the same input files, so a difference comes from the rendering and not from the pictures.
TEST_P(StackFfmpegTest, FramesEqualTheCommandLineRender) {
    const FilterCase& c = GetParam();
    const fs::path work = fs::path(QUADROLL_STACK_WORK_DIR) / c.name;
    // Frames left by an earlier run could otherwise stand in for ones that this run failed to
    // write.
    fs::remove_all(work);
    fs::create_directories(work / "cli");
    fs::create_directories(work / "ffmpeg");
    std::string error;
    std::string from = (work / "from.png").string(), to = (work / "to.png").string();
    ASSERT_TRUE(WritePng(from, MakePicture(0, c.width, c.height), &error)) << error;
    ASSERT_TRUE(WritePng(to, MakePicture(1, c.width, c.height), &error)) << error;
    // From here on from and to name the files with alpha, so the tool and ffmpeg both read those.
    if (c.alpha) {
        AddAlpha(from, (work / "from_alpha.png").string(), 0, (work / "alpha.log").string());
        AddAlpha(to, (work / "to_alpha.png").string(), 1, (work / "alpha.log").string());
        from = (work / "from_alpha.png").string();
        to = (work / "to_alpha.png").string();
    }

    // Writes the transition's frames alone, which the comparison looks up as 00.png to frames - 1.
    // The stream's still frames before and after have no files of their own here.
    std::vector<std::string> render = {QUADROLL_CLI, "render", from, to, "--frames", Number(c.frames),
                                       "-o", (work / "cli" / "%02d.png").string(), "--quiet",
                                       "--style", c.vertical ? "vertical" : "horizontal"};
    if (c.reverse) render.push_back("--reverse");
    for (const std::string flag : {"--mirror", "--easing"}) {
        render.push_back(flag);
        render.push_back(flag == "--mirror" ? c.mirror : c.easing);
    }
    if (c.alpha) render.push_back("--alpha");
    ASSERT_EQ(RunProgram(render, {}, (work / "render.log").string()), 0) << "see " << (work / "render.log");

    // -loop 1 repeats a still without end, so -frames:v is what stops ffmpeg. -start_number 0
    // makes the file number equal the stream frame k; ffmpeg would otherwise begin at 1.
    const std::vector<std::string> ffmpeg = {QUADROLL_FFMPEG, "-nostdin", "-v", "error", "-y",
                                             "-loop", "1", "-framerate", Number(kFps), "-i", from,
                                             "-loop", "1", "-framerate", Number(kFps), "-i", to,
                                             "-filter_complex", FilterGraph(c), "-frames:v", Number(c.outputFrames), "-start_number", "0",
                                             (work / "ffmpeg" / "%02d.png").string()};
    ASSERT_EQ(RunProgram(ffmpeg, {"FREI0R_PATH=" QUADROLL_FREI0R_DIR}, (work / "ffmpeg.log").string()), 0)
        << "see " << (work / "ffmpeg.log");

    for (int k = 0; k < c.outputFrames; ++k) {
        // Before the transition the filter is expected to hold its first frame, after it the last.
        // With startFrame 3 and 5 frames, k = 0 to 3 map to 0, k = 5 to 2, and k = 7 and 8 to 4.
        const int i = std::clamp(k - c.startFrame, 0, c.frames - 1);
        RgbaImage got, expected;
        ASSERT_TRUE(ReadPng((work / "ffmpeg" / FrameName(k)).string(), &got, &error)) << error;
        ASSERT_TRUE(ReadPng((work / "cli" / FrameName(i)).string(), &expected, &error)) << error;
        ASSERT_EQ(got.width, c.width);
        ASSERT_EQ(got.height, c.height);
        const auto difference = frei0r_testing::CompareColour(got, expected);
        EXPECT_EQ(difference.pixels, 0u) << "ffmpeg frame " << k << " against transition frame " << i
                                         << ": largest difference " << difference.largest;
        // CompareColour does not look at alpha, so whole pixels are compared here.
        if (c.alpha) {
            EXPECT_EQ(got.pixels, expected.pixels) << "ffmpeg frame " << k << ": alpha";
        }
    }
}

// Width 64 stacks to 128, a multiple of 16, and needs no padding; 33 stacks to 66 and 321 to 642,
// padded to 80 and 656. In each case outputFrames exceeds startFrame + frames, so at least one
// held frame after the transition is checked too. The names also serve as work folders and must
// stay unique.
INSTANTIATE_TEST_SUITE_P(
    Graphs, StackFfmpegTest,
    ::testing::Values(FilterCase{"even_horizontal", 64, 48, false, false, false, 7, 0, 9},
                      FilterCase{"even_vertical_reverse_late", 64, 48, false, true, true, 5, 3, 9},
                      FilterCase{"odd_vertical_padded", 33, 25, true, true, false, 6, 1, 8},
                      FilterCase{"odd_reverse_padded", 321, 19, true, false, true, 7, 0, 8},
                      FilterCase{"mirror_both", 64, 48, false, false, true, 6, 1, 8, "both"},
                      FilterCase{"mirror_horizontal_padded", 33, 25, true, true, false, 6, 0, 7, "horizontal"},
                      FilterCase{"easing_in_out_mirror_vertical", 64, 48, false, true, false, 7, 0, 8, "vertical", "in-out"},
                      FilterCase{"easing_out_padded", 33, 25, true, false, true, 6, 1, 8, "none", "out"},
                      FilterCase{"keep_alpha", 64, 48, false, false, false, 6, 0, 7, "none", "linear", true},
                      FilterCase{"keep_alpha_mirrored_eased_padded", 33, 25, true, true, true, 6, 0, 7, "both", "in", true}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The whole join of docs/ffmpeg.md on moving pictures (ffmpeg's testsrc,
// and testsrc turned and negated, 25 frames each, written as PNGs): the first clip's 15
// frames, 10 rolled ones, the second clip's last 15. Each rolled frame must
// equal `quadroll render A_k B_i --at p_i` for the two source frames it
// joins, p_i being frame i's progress of 10; the others the sources'.
struct JoinCase {
    const char* name;
    uint32_t width, height;
    bool vertical;
    friend void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }
};

class StackJoinTest : public ::testing::TestWithParam<JoinCase> {};

// Makes two moving clips as PNGs, joins them in one ffmpeg graph, then walks the joined frames and
// picks the expected file for each: a source frame outside the roll, a fresh command line render
// inside it. Moving pictures show a frame that is off by one, which stills would hide.
TEST_P(StackJoinTest, MovingClipsJoinFrameForFrame) {
    const JoinCase& c = GetParam();
    constexpr int kClip = 25, kRoll = 10, kHead = kClip - kRoll;
    const fs::path work = fs::path(QUADROLL_STACK_WORK_DIR) / (std::string("join_") + c.name);
    fs::remove_all(work);
    for (const char* folder : {"one", "two", "joined", "cli"}) fs::create_directories(work / folder);
    const std::string size = Number(static_cast<int>(c.width)) + "x" + Number(static_cast<int>(c.height));
    const char* sources[] = {"", ",vflip,negate"};
    const char* folders[] = {"one", "two"};
    for (int s = 0; s < 2; ++s) {
        const std::vector<std::string> make = {
            QUADROLL_FFMPEG, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
            "testsrc=size=" + size + ":rate=25" + sources[s], "-frames:v", Number(kClip), "-start_number", "0",
            (work / folders[s] / "%02d.png").string()};
        ASSERT_EQ(RunProgram(make, {}, (work / "make.log").string()), 0) << "see " << (work / "make.log");
    }
    const std::string w = Number(static_cast<int>(c.width));
    // A labelled stream can be consumed once, hence the splits. The trims cut the first clip into
    // frames 0 to 14 and 15 to 24, the second into 0 to 9 and 10 to 24. Resetting the timestamps
    // makes the rolled parts both start at 0, so hstack pairs their first frames and the filter's
    // start time 0 holds.
    const std::string graph =
        "[0:v]split[a1][a2];[1:v]split[b1][b2];"
        "[a1]trim=start_frame=0:end_frame=" + Number(kHead) + ",setpts=PTS-STARTPTS[head];"
        "[a2]trim=start_frame=" + Number(kHead) + ",setpts=PTS-STARTPTS[out];"
        "[b1]trim=start_frame=0:end_frame=" + Number(kRoll) + ",setpts=PTS-STARTPTS[in];"
        "[b2]trim=start_frame=" + Number(kRoll) + ",setpts=PTS-STARTPTS[tail];"
        "[out][in]hstack,pad=ceil(iw/16)*16:ih,format=rgba,frei0r=quadroll0r_stack:" + Number(kRoll) + "|25|0|" +
        (c.vertical ? "y" : "n") + "|n|1000|" + w + ",crop=" + w + ":ih:0:0[roll];"
        "[head][roll][tail]concat=n=3:v=1:a=0,format=rgb24";
    // The inputs are finite, so no frame limit is given and the number of files written is itself
    // a result to check.
    const std::vector<std::string> join = {
        QUADROLL_FFMPEG, "-nostdin", "-v", "error", "-y",
        "-framerate", "25", "-start_number", "0", "-i", (work / "one" / "%02d.png").string(),
        "-framerate", "25", "-start_number", "0", "-i", (work / "two" / "%02d.png").string(),
        "-filter_complex", graph, "-start_number", "0", (work / "joined" / "%02d.png").string()};
    ASSERT_EQ(RunProgram(join, {"FREI0R_PATH=" QUADROLL_FREI0R_DIR}, (work / "join.log").string()), 0)
        << "see " << (work / "join.log");

    std::string error;
    int frames = 0;
    // Stops at the first missing number, so a gap or an early end shows up in the count after the
    // loop.
    for (int k = 0; fs::exists(work / "joined" / FrameName(k)); ++k, ++frames) {
        fs::path expectedPath;
        if (k < kHead) {
            expectedPath = work / "one" / FrameName(k);
        } else if (k >= kClip) {
            // The roll has already used the second clip's first 10 frames: joined frame 25 is its
            // frame 10, and 39 its frame 24.
            expectedPath = work / "two" / FrameName(k - kHead);
        } else {
            // Joined frame 15 gives i = 0 and joins frame 15 of the first clip with frame 0 of the
            // second; frame 24 gives i = 9 and joins 24 with 9.
            const int i = k - kHead;
            char progress[32];
            // Nine significant digits are enough to carry any float through text and back
            // unchanged, so the tool can be given the very progress of frame i.
            std::snprintf(progress, sizeof progress, "%.9g", double{quadroll::EvenFrameProgress(i, kRoll)});
            expectedPath = work / "cli" / FrameName(i);
            std::vector<std::string> render = {QUADROLL_CLI, "render", (work / "one" / FrameName(k)).string(),
                                               (work / "two" / FrameName(i)).string(), "--at", progress, "-o",
                                               expectedPath.string(), "--style", c.vertical ? "vertical" : "horizontal"};
            ASSERT_EQ(RunProgram(render, {}, (work / "render.log").string()), 0) << "see " << (work / "render.log");
        }
        RgbaImage got, expected;
        ASSERT_TRUE(ReadPng((work / "joined" / FrameName(k)).string(), &got, &error)) << error;
        ASSERT_TRUE(ReadPng(expectedPath.string(), &expected, &error)) << error;
        const auto difference = frei0r_testing::CompareColour(got, expected);
        EXPECT_EQ(difference.pixels, 0u) << "joined frame " << k << " against " << expectedPath
                                         << ": largest difference " << difference.largest;
    }
    // 15 + 10 + 15 = 40 frames. This also catches a join that wrote nothing, where the loop body
    // would not run at all.
    EXPECT_EQ(frames, 2 * kClip - kRoll);
}

// Both sizes pass through the same pad step: it leaves the stacked width 128 alone and widens 66
// to 80.
INSTANTIATE_TEST_SUITE_P(Joins, StackJoinTest,
                         ::testing::Values(JoinCase{"even", 64, 48, false}, JoinCase{"odd", 33, 25, true}),
                         [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

}  // namespace
