// A project in the editor's own format, rendered by melt as the editor
// renders it: two picture clips on two video tracks overlapping by 15
// frames, the composition over the overlap, as Kdenlive 22.12 saved it
// (overlap.kdenlive). Every frame of the render
// is compared with the module's own frame: the first picture before the
// overlap, transition frame i of n at position i / (n - 1) (run backwards:
// 1 - i / (n - 1)), the second picture after it.
//
// melt runs under xvfb-run: the editor's picture producer (qimage) comes
// from MLT's Qt module, which needs a display. FREI0R_PATH is the build's
// plug-in folder, or QUADROLL_TEST_FREI0R_DIR (the package check points it at
// the package's frei0r folder), then the system's, which holds the tracks'
// compositing (frei0r.cairoblend).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/quadroll_plugin.h"
#include "tests/frei0r/frame_sequence.h"
#include "tests/frei0r/module_reference.h"
#include "tests/frei0r/rgba_image.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using frei0r_testing::CheckFrameSequence;
using frei0r_testing::PrepareRender;
using frei0r_testing::RenderThroughModule;
using frei0r_testing::RgbaImage;
using frei0r_testing::SequenceDifference;

// The project's layout (overlap.kdenlive): V1 frames 0-44, V2 frames 30-74.
constexpr uint32_t kWidth = 318, kHeight = 180;
constexpr int kFirstMixFrame = 30, kMixFrames = 15, kTotalFrames = 75;

struct ProjectCase {
    const char* name;
    const char* position;  // the switch's keyframe string as saved
    bool backwards;
    bool vertical;
    bool reverse;
    friend void PrintTo(const ProjectCase& c, std::ostream* os) { *os << c.name; }
};

class KdenliveProjectTest : public ::testing::TestWithParam<ProjectCase> {};

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

std::string Frei0rPath() {
    const char* dir = std::getenv("QUADROLL_TEST_FREI0R_DIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : QUADROLL_FREI0R_DIR) + ":" + QUADROLL_SYSTEM_FREI0R_DIR;
}

TEST_P(KdenliveProjectTest, EveryFrameMatchesTheModule) {
    const ProjectCase& c = GetParam();
    const fs::path dir = fs::path(QUADROLL_PROJECT_WORK_DIR) / c.name;
    const auto [a, b] = PrepareRender(dir, kWidth, kHeight);
    ASSERT_FALSE(HasFailure());
    // The saved composition's three parameters, as the editor writes them.
    std::string project = Read(QUADROLL_PROJECT_FIXTURE);
    Replace(project, "<property name=\"0\">0=0;-1=1</property>",
            std::string("<property name=\"0\">") + c.position + "</property>");
    Replace(project, "<property name=\"1\">0</property>", std::string("<property name=\"1\">") + (c.vertical ? "1" : "0") + "</property>");
    Replace(project, "<property name=\"2\">0</property>", std::string("<property name=\"2\">") + (c.reverse ? "1" : "0") + "</property>");
    std::ofstream(dir / "overlap.kdenlive") << project;

    // Qt wants a private runtime folder; keep it and its caches in the build tree.
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const fs::path log = dir / "melt.log";
    const int status = testing_support::RunProgram(
        {QUADROLL_XVFB_RUN, "-a", "-s", "-screen 0 640x480x24", QUADROLL_MELT, (dir / "overlap.kdenlive").string(),
         "in=0", "out=" + std::to_string(kTotalFrames - 1), "-consumer",
         "avformat:" + (dir / "frames" / "f%03d.png").string(), "vcodec=png",
         // Every frame, however far behind real time a busy machine is.
         "real_time=-1"},
        {"FREI0R_PATH=" + Frei0rPath(), "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "XDG_CACHE_HOME=" + dir.string(),
         "XDG_CONFIG_HOME=" + dir.string()},
        log.string());
    ASSERT_EQ(status, 0) << "melt failed, see " << log;

    const uint32_t flags = c.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL;
    const uint8_t options = c.reverse ? EFFECT_OPTION_REVERSE : 0;
    const SequenceDifference d = CheckFrameSequence(dir / "frames", kTotalFrames, kWidth, kHeight, [&](int frame) {
        const int i = frame - kFirstMixFrame;
        if (i < 0) return a;
        if (i >= kMixFrames) return b;
        // MLT's linear interpolation between the two keyframes.
        const double t = i / double{kMixFrames - 1};
        const double position = c.backwards ? 1.0 + (0.0 - 1.0) * t : 0.0 + (1.0 - 0.0) * t;
        return RenderThroughModule(a, b, static_cast<float>(position), flags, options);
    });
    std::printf("%s: %d frames of %ux%u (%d in the composition) compared, largest difference %d, %d frames differ\n",
                c.name, kTotalFrames, kWidth, kHeight, kMixFrames, d.largest, d.frames);
    RecordProperty("largest_difference", d.largest);
}

INSTANTIATE_TEST_SUITE_P(
    Compositions, KdenliveProjectTest,
    ::testing::Values(ProjectCase{"dropped", "0=0;-1=1", false, false, false},
                      // The switch on, the other style and reverse: every
                      // parameter reaches the plug-in by its index.
                      ProjectCase{"backwards_vertical_reverse", "0=1;-1=0", true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
