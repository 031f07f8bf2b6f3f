// The plug-in inside the real host: MLT's melt mixes two generated
// pictures with frei0r.quadroll0r, and every frame it writes is compared
// with what the module renders directly for the same pictures and progress.
//
// The timeline: two still clips of 35 frames each (out=34) and a 25-frame
// mix, 45 frames in all. Output frames 0 to 9 show the first picture alone,
// 10 to 34 the transition, 35 to 44 the second picture alone. MLT
// interpolates "position=0=0;-1=1" linearly over the transition's frames,
// -1 being its last, so transition frame i (0 .. 24) gets position i / 24
// in double precision; the plug-in narrows it to the module's float.
//
// MLT's colour path is lossless here: PNG (8-bit RGB) in through the pixbuf
// producer, RGBA to the plug-in, RGB out through the PNG encoder. So every
// frame must match exactly; the largest difference is printed all the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/frei0r/frame_sequence.h"
#include "tests/frei0r/melt_run.h"
#include "tests/frei0r/module_reference.h"
#include "tests/frei0r/rgba_image.h"

namespace {

namespace fs = std::filesystem;
using frei0r_testing::CheckFrameSequence;
using frei0r_testing::PrepareRender;
using frei0r_testing::RenderThroughModule;
using frei0r_testing::RgbaImage;
using frei0r_testing::RunMelt;
using frei0r_testing::SequenceDifference;

// An odd size, as MLT passes them, so the shared middle lines are covered.
constexpr uint32_t kWidth = 322, kHeight = 181;
constexpr int kClipFrames = 35, kMixFrames = 25;
constexpr int kTotalFrames = 2 * kClipFrames - kMixFrames;
constexpr int kFirstMixFrame = kClipFrames - kMixFrames;

struct MeltCase {
    const char* name;
    std::vector<std::string> mixerProperties;
    bool vertical;
    bool reverse;
    double fixedPosition;  // < 0: the animated position i / 24
    bool parallel;         // two rendering threads (else one), so MLT builds two instances
    friend void PrintTo(const MeltCase& c, std::ostream* os) { *os << c.name; }
};

const char* const kAnimated = "position=0=0;-1=1";

class MeltRenderTest : public ::testing::TestWithParam<MeltCase> {};

void WriteProfile(const fs::path& path) {
    std::ofstream profile(path);
    profile << "description=quadroll test " << kWidth << "x" << kHeight << "\n"
            << "frame_rate_num=25\nframe_rate_den=1\n"
            << "width=" << kWidth << "\nheight=" << kHeight << "\n"
            << "progressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
            << "display_aspect_num=" << kWidth << "\ndisplay_aspect_den=" << kHeight << "\n"
            << "colorspace=601\n";
}

TEST_P(MeltRenderTest, EveryFrameMatchesTheModule) {
    const MeltCase& c = GetParam();
    const fs::path dir = fs::path(QUADROLL_MELT_WORK_DIR) / c.name;
    const auto [a, b] = PrepareRender(dir, kWidth, kHeight);
    ASSERT_FALSE(HasFailure());
    WriteProfile(dir / "profile");

    const std::string out = "out=" + std::to_string(kClipFrames - 1);
    std::vector<std::string> args{"-profile", (dir / "profile").string(),
                                  "pixbuf:" + (dir / "a.png").string(), out,
                                  "pixbuf:" + (dir / "b.png").string(), out,
                                  "-mix", std::to_string(kMixFrames), "-mixer", "frei0r.quadroll0r"};
    args.insert(args.end(), c.mixerProperties.begin(), c.mixerProperties.end());
    args.insert(args.end(), {"-consumer", "avformat:" + (dir / "frames" / "f%03d.png").string(), "vcodec=png"});
    // melt's consumer drops frames whenever it falls behind real time
    // (real_time=1, its default); a negative value renders with that many
    // threads and never drops one, however busy the machine.
    args.push_back(c.parallel ? "real_time=-2" : "real_time=-1");

    const fs::path log = dir / "melt.log";
    ASSERT_EQ(RunMelt(args, log.string()), 0) << "melt failed, see " << log;

    const uint32_t flags = c.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL;
    const uint8_t options = c.reverse ? EFFECT_OPTION_REVERSE : 0;
    const SequenceDifference d = CheckFrameSequence(dir / "frames", kTotalFrames, kWidth, kHeight, [&](int frame) {
        if (frame < kFirstMixFrame) return a;
        if (frame >= kClipFrames) return b;
        const int i = frame - kFirstMixFrame;
        const double position = c.fixedPosition >= 0 ? c.fixedPosition : i / double{kMixFrames - 1};
        return RenderThroughModule(a, b, static_cast<float>(position), flags, options);
    });
    std::printf("%s: %d frames of %ux%u compared, largest difference %d, %d frames differ\n", c.name,
                kTotalFrames, kWidth, kHeight, d.largest, d.frames);
    RecordProperty("largest_difference", d.largest);
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, MeltRenderTest,
    ::testing::Values(MeltCase{"horizontal", {kAnimated}, false, false, -1.0, false},
                      MeltCase{"vertical", {kAnimated, "vertical=1"}, true, false, -1.0, false},
                      MeltCase{"horizontal_reverse", {kAnimated, "reverse=1"}, false, true, -1.0, false},
                      MeltCase{"vertical_reverse_two_threads", {kAnimated, "vertical=1", "reverse=1"}, true,
                               true, -1.0, true},
                      // A fixed position shows that the value reaches the plug-in
                      // unchanged, apart from the interpolation.
                      MeltCase{"fixed_position", {"position=0.3"}, false, false, 0.3, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
