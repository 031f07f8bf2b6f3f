// quadroll0r_stack.so driven through its frei0r entry points, as a frei0r
// filter host drives it: which transition frame a host time selects
// (including frames that arrive without a time, which are counted), the
// side-by-side layout with and without padding, in-place frames, and the
// parameters. Every frame is checked against the editor's module on the
// two pictures at the progress `quadroll render --frames n` gives.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "render/even_progress.h"
#include "tests/frei0r/f0r_plugin.h"
#include "tests/frei0r/module_reference.h"
#include "tests/frei0r/rgba_image.h"

namespace {

using frei0r_testing::F0rPlugin;
using frei0r_testing::MakePicture;
using frei0r_testing::RenderThroughModule;
using frei0r_testing::RgbaImage;

enum Param {
    kFrames, kFps, kStart, kVertical, kReverse, kTimeScale, kWidth,
    kMirrorH, kMirrorV, kEasing, kKeepAlpha, kParamCount
};

const F0rPlugin& Stack() {
    static const F0rPlugin plugin = [] {
        void* handle = dlopen(QUADROLL_FREI0R_STACK_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", QUADROLL_FREI0R_STACK_PATH, dlerror());
            std::abort();
        }
        F0rPlugin p{};
        if (!frei0r_testing::ResolveEntries([handle](const char* name) { return dlsym(handle, name); },
                                            [](const char* name) { std::fprintf(stderr, "missing %s\n", name); }, &p) ||
            p.init() != 1)
            std::abort();
        return p;
    }();
    return plugin;
}

// ffmpeg's missing pts (INT64_MIN) in milliseconds of a 1/25 time base.
const double kNoTime = static_cast<double>(std::numeric_limits<int64_t>::min()) * 40.0;

struct Instance {
    f0r_instance_t handle;
    Instance(unsigned w, unsigned h) : handle(Stack().construct(w, h)) {}
    ~Instance() { Stack().destruct(handle); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    void Set(int index, double value) const { Stack().set_param_value(handle, &value, index); }
    double Get(int index) const {
        double value = -1.0;
        Stack().get_param_value(handle, &value, index);
        return value;
    }
    void SetText(int index, const char* text) const {
        f0r_param_string value = const_cast<char*>(text);
        Stack().set_param_value(handle, &value, index);
    }
    std::string GetText(int index) const {
        f0r_param_string value = nullptr;
        Stack().get_param_value(handle, &value, index);
        return value == nullptr ? "(null)" : value;
    }
};

// FROM and TO side by side, then `pad` columns of a third picture.
RgbaImage SideBySide(const RgbaImage& from, const RgbaImage& to, uint32_t pad) {
    RgbaImage frame(from.width * 2 + pad, from.height);
    const RgbaImage filler = MakePicture(0, pad == 0 ? 1 : pad, from.height, true);
    for (uint32_t y = 0; y < from.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
            frame.pixels[size_t{y} * frame.width + x] =
                x < from.width       ? from.pixels[size_t{y} * from.width + x]
                : x < 2 * from.width ? to.pixels[size_t{y} * to.width + x - from.width]
                                     : filler.pixels[size_t{y} * filler.width + x - 2 * from.width];
    return frame;
}

// Columns x0 .. x0 + width - 1 of image.
RgbaImage Columns(const RgbaImage& image, uint32_t x0, uint32_t width) {
    RgbaImage part(width, image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(&part.pixels[size_t{y} * width], &image.pixels[size_t{y} * image.width + x0], width * 4);
    return part;
}

// The module's frame, exact in all four bytes (the roll's alpha is 0xFF).
void ExpectModuleFrame(const RgbaImage& out, uint32_t width, const RgbaImage& from, const RgbaImage& to,
                       float progress, bool vertical, bool reverse, const std::string& what) {
    const RgbaImage expected =
        RenderThroughModule(from, to, progress, vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                            reverse ? EFFECT_OPTION_REVERSE : 0);
    EXPECT_EQ(Columns(out, 0, width).pixels, expected.pixels) << what << " (progress " << progress << ")";
}

TEST(StackFilterInfo, IsAnRgbaFilterWithItsParametersInOrder) {
    f0r_plugin_info_t info{};
    Stack().get_plugin_info(&info);
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    ASSERT_EQ(info.num_params, kParamCount);
    // The first seven as they always were; the options after them, named as
    // the mixer names its own.
    const char* names[] = {"frames", "fps", "start", "vertical", "reverse", "time_scale", "width",
                           "horizontal mirror", "vertical mirror", "easing", "keep alpha"};
    const int types[] = {F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE, F0R_PARAM_BOOL,
                         F0R_PARAM_BOOL,   F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE, F0R_PARAM_BOOL,
                         F0R_PARAM_BOOL,   F0R_PARAM_STRING, F0R_PARAM_BOOL};
    for (int i = 0; i < kParamCount; ++i) {
        f0r_param_info_t param{};
        Stack().get_param_info(&param, i);
        ASSERT_NE(param.name, nullptr) << i;
        EXPECT_STREQ(param.name, names[i]);
        EXPECT_EQ(param.type, types[i]) << names[i];
    }
    f0r_param_info_t untouched{};
    Stack().get_param_info(&untouched, kParamCount);
    Stack().get_param_info(&untouched, -1);
    EXPECT_EQ(untouched.name, nullptr);
}

// What each parameter keeps of a value: defaults first, then what sticks.
TEST(StackFilterParams, DefaultsAndTheValuesKept) {
    Instance instance(8, 4);
    ASSERT_NE(instance.handle, nullptr);
    const double defaults[] = {50, 25, 0, 0, 0, 1000, 0, 0, 0, -1 /* a string: untouched */, 0};
    for (int i = 0; i < kParamCount; ++i) {
        if (i == kEasing) continue;
        EXPECT_EQ(instance.Get(i), defaults[i]) << i;
    }
    EXPECT_EQ(instance.GetText(kEasing), "linear");
    const double nan = std::nan("");
    struct Case {
        int param;
        double value, kept;
    } cases[] = {
        {kFrames, 7.4, 7},      {kFrames, 1, 2},       {kFrames, nan, 2},       {kFrames, 1e12, 1e9},
        {kFps, 30000.0 / 1001, 30000.0 / 1001},        {kFps, 0, 30000.0 / 1001}, {kFps, -5, 30000.0 / 1001},
        {kStart, -1.5, -1.5},   {kStart, nan, -1.5},   {kVertical, 0.5, 1},     {kVertical, 0.49, 0},
        {kReverse, 1, 1},       {kTimeScale, 1, 1},    {kTimeScale, 0, 1},      {kTimeScale, INFINITY, 1},
        {kWidth, 33.6, 34},     {kWidth, -3, 0},       {kWidth, nan, 0},
        {kMirrorH, 0.5, 1},     {kMirrorH, 0.2, 0},    {kMirrorV, 1, 1},        {kKeepAlpha, 0.7, 1},
        {kKeepAlpha, 0, 0},
    };
    for (const Case& c : cases) {
        instance.Set(c.param, c.value);
        EXPECT_EQ(instance.Get(c.param), c.kept) << "param " << c.param << " set to " << c.value;
    }
    // Careless calls change nothing and do not crash.
    Stack().set_param_value(instance.handle, nullptr, kFrames);
    Stack().set_param_value(instance.handle, nullptr, kParamCount);
    double value = 3;
    Stack().set_param_value(instance.handle, &value, kParamCount);
    Stack().set_param_value(nullptr, &value, kFrames);
    Stack().get_param_value(nullptr, &value, kFrames);
    EXPECT_EQ(instance.Get(kFrames), 1e9);
}

// A sequence of host times and the transition frame each one must show.
struct TimeCase {
    const char* name;
    double frames, fps, start, timeScale;
    std::vector<double> times;    // host time of each frame handed in
    std::vector<int32_t> shown;   // transition frame index expected (clamped by the plug-in)
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
};

class StackTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(StackTimeTest, EachTimeShowsItsFrame) {
    const TimeCase& c = GetParam();
    ASSERT_EQ(c.times.size(), c.shown.size());
    constexpr uint32_t kW = 9, kH = 7;
    const RgbaImage from = MakePicture(0, kW, kH, true), to = MakePicture(1, kW, kH, true);
    const RgbaImage in = SideBySide(from, to, 0);
    Instance instance(in.width, in.height);
    ASSERT_NE(instance.handle, nullptr);
    instance.Set(kFrames, c.frames);
    instance.Set(kFps, c.fps);
    instance.Set(kStart, c.start);
    instance.Set(kTimeScale, c.timeScale);
    const auto n = static_cast<int32_t>(c.frames);
    for (size_t k = 0; k < c.times.size(); ++k) {
        RgbaImage out(in.width, in.height);
        Stack().update(instance.handle, c.times[k], in.pixels.data(), out.pixels.data());
        ExpectModuleFrame(out, kW, from, to, quadroll::EvenFrameProgress(c.shown[k], n), false, false,
                          "frame " + std::to_string(k) + " at time " + std::to_string(c.times[k]));
        EXPECT_EQ(Columns(out, kW, kW).pixels, to.pixels) << "the right half is TO";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Times, StackTimeTest,
    ::testing::Values(
        // ffmpeg's milliseconds at 25 fps: frame k at 40 k ms.
        TimeCase{"milliseconds", 5, 25, 0, 1000, {0, 40, 80, 120, 160, 200}, {0, 1, 2, 3, 4, 4}},
        // Times a little off the frame grid round to the nearest frame.
        TimeCase{"rounded", 5, 25, 0, 1000, {19.9, 20.1, 59.9, 100.1, -30}, {0, 1, 1, 3, 0}},
        // The transition starts at 0.2 s: frame 5 of the stream is its first.
        TimeCase{"start", 4, 25, 0.2, 1000, {0, 160, 200, 240, 280, 320, 360}, {0, 0, 0, 1, 2, 3, 3}},
        // A host counting in seconds, at 30000/1001 fps.
        TimeCase{"seconds", 6, 30000.0 / 1001, 0, 1, {0, 1001.0 / 30000, 2 * 1001.0 / 30000, 5 * 1001.0 / 30000},
                 {0, 1, 2, 5}},
        // No time at all (ffmpeg's copied frames): the frames are counted
        // from the instance's first, at 1 / fps each.
        TimeCase{"no time", 5, 25, 0.04, 1000, {kNoTime, kNoTime, kNoTime, kNoTime, kNoTime, kNoTime, kNoTime},
                 {0, 0, 1, 2, 3, 4, 4}},
        // NaN and infinities carry no time either.
        TimeCase{"not finite", 5, 25, 0, 1000, {NAN, INFINITY, -INFINITY}, {0, 1, 2}},
        // A time lost after some arrived: counted on from the last one.
        TimeCase{"lost later", 20, 25, 0, 1000, {120, 160, kNoTime, kNoTime, 400, kNoTime},
                 {3, 4, 5, 6, 10, 11}}));

// The layout: half the frame, an odd frame width's last column, and
// padding with `width` set; each also in place (input is output).
struct LayoutCase {
    const char* name;
    uint32_t width, height, pad;
    bool setWidth, vertical, reverse, inPlace;
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class StackLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StackLayoutTest, RollsTheLeftPictureAndCopiesTheRest) {
    const LayoutCase& c = GetParam();
    const RgbaImage from = MakePicture(0, c.width, c.height, true), to = MakePicture(1, c.width, c.height, true);
    const RgbaImage in = SideBySide(from, to, c.pad);
    Instance instance(in.width, in.height);
    ASSERT_NE(instance.handle, nullptr);
    constexpr int32_t kFramesN = 6;
    instance.Set(kFrames, kFramesN);
    instance.Set(kVertical, c.vertical ? 1 : 0);
    instance.Set(kReverse, c.reverse ? 1 : 0);
    if (c.setWidth) instance.Set(kWidth, c.width);
    for (int32_t i = 0; i < kFramesN; ++i) {
        RgbaImage out = c.inPlace ? in : RgbaImage(in.width, in.height);
        Stack().update(instance.handle, i * 40.0, c.inPlace ? out.pixels.data() : in.pixels.data(), out.pixels.data());
        ExpectModuleFrame(out, c.width, from, to, quadroll::EvenFrameProgress(i, kFramesN), c.vertical, c.reverse,
                          "frame " + std::to_string(i));
        EXPECT_EQ(Columns(out, c.width, in.width - c.width).pixels, Columns(in, c.width, in.width - c.width).pixels)
            << "frame " << i << ": columns right of the roll are the input's";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, StackLayoutTest,
                         ::testing::Values(LayoutCase{"even", 10, 6, 0, false, false, false, false},
                                           LayoutCase{"odd", 11, 7, 0, false, true, true, false},
                                           LayoutCase{"odd frame width", 11, 7, 1, false, false, true, false},
                                           LayoutCase{"padded", 11, 5, 10, true, true, false, false},
                                           LayoutCase{"in place", 9, 7, 0, false, true, false, true},
                                           LayoutCase{"padded in place", 5, 9, 6, true, false, true, true}));

TEST(StackFilterParams, EasingTextsReadBackAndAnUnknownOneChangesNothing) {
    Instance instance(8, 4);
    for (const char* name : {"in", "out", "in-out", "linear", "out"}) {
        instance.SetText(kEasing, name);
        EXPECT_EQ(instance.GetText(kEasing), name);
    }
    for (const char* wrong : {"", "Out", "ease-in", "in-out "}) instance.SetText(kEasing, wrong);
    Stack().set_param_value(instance.handle, nullptr, kEasing);
    EXPECT_EQ(instance.GetText(kEasing), "out");
}

// The options, each against the composition it is defined as
// (RenderComposition): frame i of n is the module's frame at
// e(i / (n - 1)); a mirrored frame is the mirror of the module's frame of
// the mirrored pictures; with keep alpha each pixel has the alpha of the
// source pixel whose colour it shows.
struct OptionCase {
    const char* name;
    uint32_t width, height, pad;
    bool vertical, reverse, mirrorH, mirrorV;
    const char* easing;
    bool keepAlpha;
    friend void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }
};

class StackOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(StackOptionTest, FramesAreTheirComposition) {
    const OptionCase& c = GetParam();
    const RgbaImage from = MakePicture(0, c.width, c.height, true), to = MakePicture(1, c.width, c.height, true);
    const RgbaImage in = SideBySide(from, to, c.pad);
    Instance instance(in.width, in.height);
    ASSERT_NE(instance.handle, nullptr);
    constexpr int32_t kN = 7;
    instance.Set(kFrames, kN);
    instance.Set(kVertical, c.vertical);
    instance.Set(kReverse, c.reverse);
    instance.Set(kWidth, c.width);
    instance.Set(kMirrorH, c.mirrorH);
    instance.Set(kMirrorV, c.mirrorV);
    instance.SetText(kEasing, c.easing);
    instance.Set(kKeepAlpha, c.keepAlpha);
    const std::string easing = c.easing;
    const auto curve = [&](double t) {
        return easing == "in" ? t * t : easing == "out" ? t * (2.0 - t) : easing == "in-out" ? (t * t) * (3.0 - 2.0 * t) : t;
    };
    const uint32_t flags = c.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL;
    const uint8_t options = c.reverse ? EFFECT_OPTION_REVERSE : 0;
    for (int32_t i = 0; i < kN; ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        const float p = easing == "linear" ? quadroll::EvenFrameProgress(i, kN)
                                           : static_cast<float>(curve(static_cast<double>(i) / (kN - 1)));
        bool decoded = false;
        const RgbaImage want =
            frei0r_testing::RenderComposition(from, to, p, flags, options, c.mirrorH, c.mirrorV, c.keepAlpha, &decoded);
        ASSERT_TRUE(decoded);
        RgbaImage out(in.width, in.height);
        Stack().update(instance.handle, i * 40.0, in.pixels.data(), out.pixels.data());
        ASSERT_EQ(Columns(out, 0, c.width).pixels, want.pixels) << "progress " << p;
        ASSERT_EQ(Columns(out, c.width, in.width - c.width).pixels, Columns(in, c.width, in.width - c.width).pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, StackOptionTest,
    ::testing::Values(OptionCase{"mirror_h", 11, 7, 0, false, false, true, false, "linear", false},
                      OptionCase{"mirror_v_padded", 10, 6, 12, true, true, false, true, "linear", false},
                      OptionCase{"mirror_both", 9, 8, 1, false, true, true, true, "linear", false},
                      OptionCase{"ease_in", 12, 8, 0, true, false, false, false, "in", false},
                      OptionCase{"ease_out", 11, 9, 0, false, true, false, false, "out", false},
                      OptionCase{"ease_in_out_mirrored", 13, 7, 3, true, false, true, false, "in-out", false},
                      OptionCase{"keep_alpha", 11, 7, 0, false, false, false, false, "linear", true},
                      OptionCase{"keep_alpha_vertical_padded", 10, 9, 6, true, true, false, false, "linear", true},
                      OptionCase{"keep_alpha_mirror_both_eased", 13, 8, 0, false, true, true, true, "in-out", true}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(StackFilterFrames, AllOffIsTheFrameOfBefore) {
    // Switched on and off again, every option leaves the plain module frame.
    const RgbaImage from = MakePicture(0, 11, 7, true), to = MakePicture(1, 11, 7, true);
    const RgbaImage in = SideBySide(from, to, 0);
    Instance instance(in.width, in.height);
    instance.Set(kFrames, 5);
    instance.Set(kMirrorH, 1);
    instance.Set(kMirrorV, 1);
    instance.Set(kKeepAlpha, 1);
    instance.SetText(kEasing, "in-out");
    RgbaImage out(in.width, in.height);
    Stack().update(instance.handle, 40.0, in.pixels.data(), out.pixels.data());
    instance.Set(kMirrorH, 0);
    instance.Set(kMirrorV, 0);
    instance.Set(kKeepAlpha, 0);
    instance.SetText(kEasing, "linear");
    for (int32_t i = 0; i < 5; ++i) {
        Stack().update(instance.handle, i * 40.0, in.pixels.data(), out.pixels.data());
        ExpectModuleFrame(out, 11, from, to, quadroll::EvenFrameProgress(i, 5), false, false, "frame " + std::to_string(i));
    }
}

TEST(StackFilterFrames, NullFramesDrawNothingButCount) {
    const RgbaImage from = MakePicture(0, 6, 4), to = MakePicture(1, 6, 4);
    const RgbaImage in = SideBySide(from, to, 0);
    Instance instance(in.width, in.height);
    instance.Set(kFrames, 3);
    RgbaImage out(in.width, in.height, 0x12345678);
    Stack().update(instance.handle, kNoTime, nullptr, out.pixels.data());
    Stack().update(instance.handle, kNoTime, in.pixels.data(), nullptr);
    EXPECT_EQ(out.pixels, RgbaImage(in.width, in.height, 0x12345678).pixels);
    Stack().update(instance.handle, kNoTime, in.pixels.data(), out.pixels.data());
    ExpectModuleFrame(out, 6, from, to, 1.0f, false, false, "the third frame counted");
    Stack().update(nullptr, 0, in.pixels.data(), out.pixels.data());
    Stack().update2(instance.handle, 0, in.pixels.data(), nullptr, nullptr, out.pixels.data());
    ExpectModuleFrame(out, 6, from, to, 0.0f, false, false, "update2 at time 0");
}

TEST(StackFilterFrames, EmptyAndUnaddressableSizes) {
    Instance empty(0, 0), narrow(1, 3);
    ASSERT_NE(empty.handle, nullptr);
    ASSERT_NE(narrow.handle, nullptr);
    Stack().update(empty.handle, 0, nullptr, nullptr);
    // One column: no picture to roll, the column is copied.
    const uint32_t column[3] = {1, 2, 3};
    uint32_t out[3] = {};
    Stack().update(narrow.handle, 0, column, out);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 3), std::vector<uint32_t>(column, column + 3));
    EXPECT_EQ(Stack().construct(0xFFFFFFFFu, 2), nullptr);
    EXPECT_EQ(Stack().construct(2, 0x80000000u), nullptr);
}

}  // namespace
