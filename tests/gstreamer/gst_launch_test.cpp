// The plug-in inside GStreamer: gst-plugins-bad's frei0r wrapper makes it the
// element frei0r-mixer-four-piece-roll (sink_0, sink_1, src; RGBA). A real
// gst-launch-1.0 mixes two raw RGBA pictures at several positions, in both
// styles, forward and reversed, and writes the raw frame it outputs; every
// byte must equal the module's frame, alpha 0xFF included (the inputs carry
// noise in their alpha, which the effect ignores).
//
// FREI0R_PATH names the build's plug-in folder only (it replaces the default
// folders); GST_REGISTRY keeps GStreamer's plug-in cache in the build tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/frei0r/module_reference.h"
#include "tests/frei0r/rgba_image.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using frei0r_testing::MakePicture;
using frei0r_testing::RenderThroughModule;
using frei0r_testing::RgbaImage;

// An odd size, so the module's padded rows and shared middle lines are used.
constexpr uint32_t kWidth = 322, kHeight = 181;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;
const double kPositions[] = {0.0, 0.125, 0.3, 0.5, 0.7, 0.875, 1.0};

struct GstCase {
    const char* name;
    bool vertical;
    bool reverse;
    friend void PrintTo(const GstCase& c, std::ostream* os) { *os << c.name; }
};

class GstLaunchTest : public ::testing::TestWithParam<GstCase> {};

void WriteRaw(const fs::path& path, const RgbaImage& image) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.Bytes()), kFrameBytes);
}

std::vector<uint8_t> ReadRaw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One input branch, word by word as gst-launch-1.0 takes its pipeline.
std::vector<std::string> RawSource(const fs::path& file, const char* pad) {
    return {"filesrc", "location=" + file.string(), "blocksize=" + std::to_string(kFrameBytes), "!",
            "rawvideoparse", "width=" + std::to_string(kWidth), "height=" + std::to_string(kHeight), "format=rgba",
            "framerate=25/1", "!", std::string("mix.") + pad};
}

TEST_P(GstLaunchTest, EachPositionMatchesTheModule) {
    const GstCase& c = GetParam();
    const fs::path dir = fs::path(QUADROLL_GST_WORK_DIR) / c.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const RgbaImage a = MakePicture(0, kWidth, kHeight, true), b = MakePicture(1, kWidth, kHeight, true);
    WriteRaw(dir / "a.rgba", a);
    WriteRaw(dir / "b.rgba", b);

    size_t differing = 0;
    for (double position : kPositions) {
        SCOPED_TRACE(::testing::Message() << "position " << position);
        char value[32];
        std::snprintf(value, sizeof value, "%.17g", position);
        const fs::path out = dir / (std::string("out-") + value + ".rgba");
        std::vector<std::string> argv{QUADROLL_GST_LAUNCH, "-q", "frei0r-mixer-four-piece-roll", "name=mix",
                                      std::string("position=") + value,
                                      std::string("vertical=") + (c.vertical ? "true" : "false"),
                                      std::string("reverse=") + (c.reverse ? "true" : "false"), "!", "filesink",
                                      "location=" + out.string()};
        for (const auto& [file, pad] : {std::pair{dir / "a.rgba", "sink_0"}, std::pair{dir / "b.rgba", "sink_1"}}) {
            const std::vector<std::string> branch = RawSource(file, pad);
            argv.insert(argv.end(), branch.begin(), branch.end());
        }
        const fs::path log = dir / (std::string("gst-") + value + ".log");
        ASSERT_EQ(testing_support::RunProgram(argv,
                                              {std::string("FREI0R_PATH=") + QUADROLL_FREI0R_DIR,
                                               "GST_REGISTRY=" + (fs::path(QUADROLL_GST_WORK_DIR) / "registry.bin").string(),
                                               "XDG_CACHE_HOME=" + dir.string()},
                                              log.string()),
                  0)
            << "gst-launch-1.0 failed, see " << log;

        const std::vector<uint8_t> got = ReadRaw(out);
        ASSERT_EQ(got.size(), kFrameBytes) << "one RGBA frame expected in " << out;
        const RgbaImage want = RenderThroughModule(a, b, static_cast<float>(position),
                                                   c.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                                                   c.reverse ? EFFECT_OPTION_REVERSE : 0);
        size_t bytes = 0;
        for (size_t i = 0; i < kFrameBytes; ++i) bytes += got[i] != want.Bytes()[i];
        EXPECT_EQ(bytes, 0u) << "bytes differ from the module's frame";
        differing += bytes;
    }
    std::printf("%s: %zu frames of %ux%u RGBA compared, %zu bytes differ\n", c.name, std::size(kPositions), kWidth,
                kHeight, differing);
}

INSTANTIATE_TEST_SUITE_P(Styles, GstLaunchTest,
                         ::testing::Values(GstCase{"horizontal", false, false}, GstCase{"vertical", true, false},
                                           GstCase{"horizontal_reverse", false, true},
                                           GstCase{"vertical_reverse", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
