// quadrollmix inside GStreamer: the element loaded from the build's plug-in
// folder, driven by real pipelines (raw files in, raw frames out). Every
// frame must equal the module's for the same two pictures and progress,
// in both styles, reversed, at even and odd sizes, from RGBA and from BGRA
// (a convert pad's exact swizzle); each pipeline runs twice (PLAYING, EOS,
// NULL, PLAYING) with the same bytes; nothing of the element logs a
// warning. Every pipeline is bounded: its sources hold a fixed number of
// frames, or identity eos-after ends it.
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/frei0r/module_reference.h"
#include "tests/frei0r/rgba_image.h"
#include "tests/gstreamer/gst_pipeline.h"

namespace {

namespace fs = std::filesystem;
using frei0r_testing::MakePicture;
using frei0r_testing::RenderThroughModule;
using frei0r_testing::RgbaImage;

// The frames `quadroll render --frames n` draws: i / (n - 1) in float.
float RenderProgress(int i, int n) {
    if (i <= 0) return 0.0f;
    if (i >= n - 1) return 1.0f;
    return static_cast<float>(i) / static_cast<float>(n - 1);
}

// Frame k of an input: its picture with every colour byte moved by k, so a
// frame paired with the wrong frame of the other input shows.
RgbaImage InputFrame(int which, uint32_t width, uint32_t height, int k) {
    RgbaImage image = MakePicture(which, width, height, true);
    uint8_t* bytes = image.Bytes();
    for (size_t i = 0; i < size_t{width} * height * 4; ++i)
        if (i % 4 != 3) bytes[i] = static_cast<uint8_t>(bytes[i] + 7 * k);
    return image;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class QuadrollMixEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        fs::create_directories(QUADROLL_GST_WORK_DIR);
        gst_testing::Start(QUADROLL_GST_PLUGIN_DIR, QUADROLL_FREI0R_DIR,
                           (fs::path(QUADROLL_GST_WORK_DIR) / "registry.bin").string());
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QuadrollMixEnvironment);

struct MixCase {
    const char* name;
    const char* style;  // the property's value
    bool reverse;
    uint32_t width, height;
    const char* format;  // of the raw input files: "rgba" or "bgra"
    int frames;          // in each input and out
    // The element's timing: duration in frames of 40 ms (0: the position
    // property), offset in frames.
    int duration_frames, offset_frames;
    double position;
    // The options' properties: mirror and easing by their names.
    const char* mirror = "none";
    const char* easing = "linear";
    bool keep_alpha = false;
    friend void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }
};

// The progress frame k should show: with an easing, frame i of the span's
// n = duration + 1 frames at e(i / (n - 1)), in binary64 rounded once, as
// `quadroll render --easing` draws it; the position property as given.
float ExpectedProgress(const MixCase& c, int k) {
    if (c.duration_frames == 0) return static_cast<float>(c.position);
    const std::string easing = c.easing;
    const int i = std::clamp(k - c.offset_frames, 0, c.duration_frames);
    if (easing == "linear" || i == 0 || i == c.duration_frames) return RenderProgress(i, c.duration_frames + 1);
    const double t = static_cast<double>(i) / c.duration_frames;
    return static_cast<float>(easing == "in" ? t * t : easing == "out" ? t * (2.0 - t) : (t * t) * (3.0 - 2.0 * t));
}

void WriteInput(const fs::path& path, const MixCase& c, int which) {
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < c.frames; ++k) {
        RgbaImage image = InputFrame(which, c.width, c.height, k);
        if (std::string(c.format) == "bgra")
            for (uint32_t& p : image.pixels) {
                auto* b = reinterpret_cast<uint8_t*>(&p);
                std::swap(b[0], b[2]);
            }
        out.write(reinterpret_cast<const char*>(image.Bytes()), static_cast<std::streamsize>(image.pixels.size() * 4));
    }
}

std::string RawSource(const fs::path& file, const MixCase& c, const char* pad) {
    const size_t frame = size_t{c.width} * c.height * 4;
    return "filesrc location=\"" + file.string() + "\" blocksize=" + std::to_string(frame) +
           " ! rawvideoparse width=" + std::to_string(c.width) + " height=" + std::to_string(c.height) +
           " format=" + c.format + " framerate=25/1 ! mix." + pad + " ";
}

class QuadrollMixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(QuadrollMixTest, FramesMatchTheModuleOnEveryRun) {
    const MixCase& c = GetParam();
    const fs::path dir = fs::path(QUADROLL_GST_WORK_DIR) / c.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteInput(dir / "from.raw", c, 0);
    WriteInput(dir / "to.raw", c, 1);
    char position[32];
    std::snprintf(position, sizeof position, "%.17g", c.position);
    const std::string description =
        std::string("quadrollmix name=mix style=") + c.style + " reverse=" + (c.reverse ? "true" : "false") +
        " duration=" + std::to_string(int64_t{c.duration_frames} * 40000000) +
        " offset=" + std::to_string(int64_t{c.offset_frames} * 40000000) + " position=" + position +
        " mirror=" + c.mirror + " easing=" + c.easing + " keep-alpha=" + (c.keep_alpha ? "true" : "false") +
        " ! filesink location=\"" + (dir / "out.raw").string() + "\" " + RawSource(dir / "from.raw", c, "sink_0") +
        RawSource(dir / "to.raw", c, "sink_1");

    std::vector<std::vector<uint8_t>> outputs;
    const gst_testing::PipelineRun run =
        gst_testing::RunPipeline(description, 2, [&](int) { outputs.push_back(ReadAll(dir / "out.raw")); });
    ASSERT_TRUE(run.parsed) << (run.errors.empty() ? "" : run.errors[0]);
    ASSERT_TRUE(run.errors.empty()) << run.errors[0];
    EXPECT_NE(run.output_caps.find("format=(string)RGBA"), std::string::npos) << run.output_caps;
    EXPECT_NE(run.output_caps.find("framerate=(fraction)25/1"), std::string::npos) << run.output_caps;
    // Nothing from the element's category, nor from its base classes about it.
    EXPECT_EQ(gst_testing::TakeWarnings({"quadrollmix", "mix"}), std::vector<std::string>{});

    const size_t frame_bytes = size_t{c.width} * c.height * 4;
    ASSERT_EQ(outputs.size(), 2u);
    ASSERT_EQ(outputs[0].size(), frame_bytes * c.frames) << "frames in the first run";
    EXPECT_TRUE(outputs[0] == outputs[1]) << "the second run after NULL gave other bytes";
    size_t differing = 0;
    for (int k = 0; k < c.frames; ++k) {
        const float progress = ExpectedProgress(c, k);
        const std::string mirror = c.mirror;
        bool decoded = false;
        const RgbaImage want = frei0r_testing::RenderComposition(
            InputFrame(0, c.width, c.height, k), InputFrame(1, c.width, c.height, k), progress,
            std::string(c.style) == "vertical" ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
            c.reverse ? EFFECT_OPTION_REVERSE : 0, mirror == "horizontal" || mirror == "both",
            mirror == "vertical" || mirror == "both", c.keep_alpha, &decoded);
        ASSERT_TRUE(decoded) << "frame " << k;
        size_t bytes = 0;
        for (size_t i = 0; i < frame_bytes; ++i) bytes += outputs[0][k * frame_bytes + i] != want.Bytes()[i];
        EXPECT_EQ(bytes, 0u) << "frame " << k << " at progress " << progress;
        differing += bytes;
    }
    std::printf("%s: %d frames of %ux%u compared, twice, %zu bytes differ\n", c.name, c.frames, c.width, c.height,
                differing);
}

// Frames 0 .. n-1 over a duration of n - 1 frames are render's n frames;
// an offset holds FROM first and the span ends on TO.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuadrollMixTest,
    ::testing::Values(MixCase{"horizontal", "horizontal", false, 320, 180, "rgba", 9, 8, 0, 0.0},
                      MixCase{"vertical", "vertical", false, 320, 180, "rgba", 9, 8, 0, 0.0},
                      MixCase{"horizontal_reverse_odd", "horizontal", true, 321, 181, "rgba", 9, 8, 0, 0.0},
                      MixCase{"vertical_reverse_odd", "vertical", true, 161, 97, "rgba", 9, 8, 0, 0.0},
                      MixCase{"bgra_input_offset", "horizontal", false, 162, 91, "bgra", 10, 5, 3, 0.0},
                      MixCase{"position_property", "vertical", false, 161, 97, "rgba", 3, 0, 0, 0.3},
                      // The options, each against its composition of module frames.
                      MixCase{"mirror_horizontal", "horizontal", false, 161, 97, "rgba", 9, 8, 0, 0.0, "horizontal"},
                      MixCase{"mirror_both_bgra_reverse", "vertical", true, 162, 91, "bgra", 9, 8, 0, 0.0, "both"},
                      MixCase{"mirror_vertical_position", "horizontal", false, 120, 80, "rgba", 3, 0, 0, 0.4, "vertical"},
                      MixCase{"easing_in_out_offset", "vertical", false, 161, 97, "rgba", 10, 7, 1, 0.0, "none", "in-out"},
                      MixCase{"easing_in_reverse", "horizontal", true, 120, 80, "rgba", 9, 8, 0, 0.0, "none", "in"},
                      MixCase{"easing_out_leaves_position", "horizontal", false, 120, 80, "rgba", 3, 0, 0, 0.3, "none", "out"},
                      MixCase{"keep_alpha", "horizontal", false, 161, 97, "rgba", 9, 8, 0, 0.0, "none", "linear", true},
                      MixCase{"keep_alpha_bgra_mirrored_eased", "vertical", true, 120, 81, "bgra", 9, 8, 0, 0.0, "vertical", "out", true}),
    [](const auto& info) { return std::string(info.param.name); });

// position is controllable: a control source steps it to a value of its
// own at each frame's time, and each frame shows exactly that value.
TEST(QuadrollMixControlTest, PositionFollowsAControlSource) {
    const double values[] = {0.0, 0.8125, 0.3, 1.0, 0.55, 0.125};
    constexpr int kFrames = static_cast<int>(std::size(values));
    MixCase c{"controlled", "vertical", true, 97, 61, "rgba", kFrames, 0, 0, 0.0};
    const fs::path dir = fs::path(QUADROLL_GST_WORK_DIR) / c.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteInput(dir / "from.raw", c, 0);
    WriteInput(dir / "to.raw", c, 1);
    const std::string description = "quadrollmix name=mix style=vertical reverse=true ! filesink location=\"" +
                                    (dir / "out.raw").string() + "\" " + RawSource(dir / "from.raw", c, "sink_0") +
                                    RawSource(dir / "to.raw", c, "sink_1");
    std::vector<uint8_t> out;
    const gst_testing::PipelineRun run = gst_testing::RunPipeline(
        description, 1, [&](int) { out = ReadAll(dir / "out.raw"); },
        [&](GstElement* pipeline) {
            GstElement* mix = gst_bin_get_by_name(GST_BIN(pipeline), "mix");
            GstControlSource* source = gst_interpolation_control_source_new();
            g_object_set(source, "mode", GST_INTERPOLATION_MODE_NONE, nullptr);
            for (int k = 0; k < kFrames; ++k)
                gst_timed_value_control_source_set(GST_TIMED_VALUE_CONTROL_SOURCE(source),
                                                   static_cast<GstClockTime>(k) * 40 * GST_MSECOND, values[k]);
            // Absolute: the property takes the source's values as they are.
            gst_object_add_control_binding(GST_OBJECT(mix),
                                           gst_direct_control_binding_new_absolute(GST_OBJECT(mix), "position", source));
            gst_object_unref(source);
            gst_object_unref(mix);
        });
    ASSERT_TRUE(run.parsed);
    ASSERT_TRUE(run.errors.empty()) << run.errors[0];
    const size_t frame_bytes = size_t{c.width} * c.height * 4;
    ASSERT_EQ(out.size(), frame_bytes * kFrames);
    for (int k = 0; k < kFrames; ++k) {
        const RgbaImage want = RenderThroughModule(InputFrame(0, c.width, c.height, k), InputFrame(1, c.width, c.height, k),
                                                   static_cast<float>(values[k]), EFFECT_FLAG_VERTICAL,
                                                   EFFECT_OPTION_REVERSE);
        EXPECT_TRUE(std::equal(want.Bytes(), want.Bytes() + frame_bytes, out.begin() + static_cast<ptrdiff_t>(k * frame_bytes)))
            << "frame " << k << " at position " << values[k];
    }
    EXPECT_EQ(gst_testing::TakeWarnings({"quadrollmix", "mix"}), std::vector<std::string>{});
}

// An input that ends first leaves the other showing as it is (opaque),
// frame for frame, until that one ends too.
TEST(QuadrollMixEndTest, WhenOneInputEndsTheOtherShows) {
    // Opaque, as every drawn frame is; with keep-alpha, with its own alpha.
    for (int kept = 0; kept < 2; ++kept)
    for (int ending = 0; ending < 2; ++ending) {
        SCOPED_TRACE(::testing::Message() << (ending == 0 ? "FROM ends first" : "TO ends first")
                                          << (kept ? ", keep-alpha" : ""));
        MixCase c{"ends", "horizontal", false, 65, 33, "rgba", 6, 5, 0, 0.0};
        const fs::path dir = fs::path(QUADROLL_GST_WORK_DIR) / (std::string("ends") + std::to_string(2 * kept + ending));
        fs::remove_all(dir);
        fs::create_directories(dir);
        MixCase shorter = c;
        shorter.frames = 3;
        WriteInput(dir / "from.raw", ending == 0 ? shorter : c, 0);
        WriteInput(dir / "to.raw", ending == 1 ? shorter : c, 1);
        const std::string description = std::string("quadrollmix name=mix duration=200000000 keep-alpha=") +
                                        (kept ? "true" : "false") + " ! filesink location=\"" +
                                        (dir / "out.raw").string() + "\" " + RawSource(dir / "from.raw", c, "sink_0") +
                                        RawSource(dir / "to.raw", c, "sink_1");
        std::vector<uint8_t> out;
        const gst_testing::PipelineRun run =
            gst_testing::RunPipeline(description, 1, [&](int) { out = ReadAll(dir / "out.raw"); });
        ASSERT_TRUE(run.parsed);
        ASSERT_TRUE(run.errors.empty()) << run.errors[0];
        const size_t frame_bytes = size_t{c.width} * c.height * 4;
        ASSERT_EQ(out.size(), frame_bytes * c.frames);
        for (int k = 0; k < c.frames; ++k) {
            RgbaImage want;
            if (k < shorter.frames) {
                bool decoded = false;
                want = frei0r_testing::RenderComposition(InputFrame(0, c.width, c.height, k),
                                                         InputFrame(1, c.width, c.height, k), RenderProgress(k, 6),
                                                         EFFECT_FLAG_HORIZONTAL, 0, false, false, kept != 0, &decoded);
                ASSERT_TRUE(decoded);
            } else {
                want = InputFrame(ending == 0 ? 1 : 0, c.width, c.height, k);
                if (!kept)
                    for (uint32_t& p : want.pixels) reinterpret_cast<uint8_t*>(&p)[3] = 0xFF;
            }
            EXPECT_TRUE(std::equal(want.Bytes(), want.Bytes() + frame_bytes,
                                   out.begin() + static_cast<ptrdiff_t>(k * frame_bytes)))
                << "frame " << k;
        }
        EXPECT_EQ(gst_testing::TakeWarnings({"quadrollmix", "mix"}), std::vector<std::string>{});
    }
}

struct RateCase {
    const char* name;
    const char* input_rate;     // both inputs'
    const char* output_caps;    // a capsfilter after the element, or ""
    bool negotiates;
    const char* rate_out;       // when it does
    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }
};

class QuadrollMixRateTest : public ::testing::TestWithParam<RateCase> {};

// An aggregator with no frame duration would produce frames without end:
// still pictures (0/1) come out at 25/1, downstream may ask for a rate,
// and a request for 0/1 is refused with an error, not run.
TEST_P(QuadrollMixRateTest, OutputRateIsFixedAndNonZero) {
    const RateCase& c = GetParam();
    const std::string input = std::string("video/x-raw,format=RGBA,width=64,height=48,framerate=") + c.input_rate;
    std::string description = "quadrollmix name=mix position=0.5 ! ";
    if (*c.output_caps != '\0') description += std::string(c.output_caps) + " ! ";
    description += "identity eos-after=4 ! fakesink ";
    description += "videotestsrc num-buffers=1 ! " + input + " ! mix.sink_0 ";
    description += "videotestsrc num-buffers=1 pattern=ball ! " + input + " ! mix.sink_1";
    const gst_testing::PipelineRun run = gst_testing::RunPipeline(description, 1);
    if (c.negotiates) {
        ASSERT_TRUE(run.parsed) << run.errors[0];
        EXPECT_TRUE(run.errors.empty()) << run.errors[0];
        EXPECT_NE(run.output_caps.find(std::string("framerate=(fraction)") + c.rate_out), std::string::npos)
            << run.output_caps;
    } else {
        // Refused when the pipeline is linked, or else when it negotiates.
        EXPECT_TRUE(!run.parsed || run.errors.size() == 1u) << "a 0/1 output must not run";
    }
    // Test sources make GStreamer's aggregator base class report a failed
    // latency query, compositor's alike; the element's own category stays quiet.
    EXPECT_EQ(gst_testing::TakeWarnings({"quadrollmix"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Rates, QuadrollMixRateTest,
                         ::testing::Values(RateCase{"still_inputs", "0/1", "", true, "25/1"},
                                           RateCase{"input_rate", "30000/1001", "", true, "30000/1001"},
                                           RateCase{"downstream_rate", "0/1", "video/x-raw,framerate=50/1", true, "50/1"},
                                           RateCase{"downstream_zero", "25/1", "video/x-raw,framerate=0/1", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
