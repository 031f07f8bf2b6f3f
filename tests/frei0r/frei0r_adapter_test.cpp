// The frei0r plug-in driven through its C entry points, as a host drives
// it: the descriptions, the parameters, frames against the module's own
// rendering of the same pictures, where the quarters appear on screen, and
// what a careless host may pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "host/quadroll_plugin.h"
#include "quadroll_version.h"
#include "tests/frei0r/f0r_plugin.h"
#include "tests/frei0r/module_reference.h"
#include "tests/frei0r/rgba_image.h"

namespace {

using frei0r_testing::MakePicture;
using frei0r_testing::Plugin;
using frei0r_testing::RenderThroughModule;
using frei0r_testing::RgbaImage;

// These are the indices the plug-in publishes its parameters under;
// NamesEachParameterAndIgnoresUnknownIndices ties each number to its name. If the plug-in's order
// changed, Set and Get would reach a different option here, so the two must move together.
constexpr int kPosition = 0, kVertical = 1, kReverse = 2, kMirrorH = 3, kMirrorV = 4, kEasing = 5, kKeepAlpha = 6;
// Outputs are filled with this before a draw. None of its four bytes is 0xFF, so a pixel the
// plug-in skipped also fails AllAlphaOpaque.
constexpr uint32_t kUntouched = 0x12345678u;

// An instance that is destroyed with the test.
struct Instance {
    // May be null when the plug-in refuses the size. The destructor hands it over regardless,
    // which relies on destruct accepting null, as MissingFramesLeaveTheOutputAlone calls it. One
    // Instance owns one handle, since a copy would destroy it twice.
    f0r_instance_t handle;
    Instance(unsigned w, unsigned h) : handle(Plugin().construct(w, h)) {}
    ~Instance() { Plugin().destruct(handle); }
    // frei0r passes both double and bool parameters as a pointer to a double, so this serves the
    // two kinds; a C++ bool argument arrives as 0.0 or 1.0.
    void Set(int index, double value) const { Plugin().set_param_value(handle, &value, index); }
    double Get(int index) const {
        // A value no test expects to read, so a get that writes nothing fails the comparison
        // instead of passing on a lucky zero.
        double value = -99.0;
        Plugin().get_param_value(handle, &value, index);
        return value;
    }
    void SetText(int index, const char* text) const {
        // A frei0r string parameter is passed as the address of a char pointer, not as the pointer
        // itself. The type is not const, hence the cast; the text is often a literal, so the
        // plug-in must only read it.
        f0r_param_string value = const_cast<char*>(text);
        Plugin().set_param_value(handle, &value, index);
    }
    std::string GetText(int index) const {
        f0r_param_string value = nullptr;
        Plugin().get_param_value(handle, &value, index);
        // The text is copied at once, so the result does not depend on how long the plug-in keeps
        // its own. A null pointer becomes a readable mismatch, because building a std::string from
        // null is undefined.
        return value != nullptr ? value : "(null)";
    }
    RgbaImage Mix(const RgbaImage& a, const RgbaImage& b) const {
        // A new output for each call, so no frame can pass on pixels left by an earlier one.
        // update2 takes no size: a and b must have the size the instance was constructed with.
        RgbaImage out(a.width, a.height, kUntouched);
        // The time stays 0.0 throughout, so the frame can depend on the position parameter only.
        // The null is the third input, which a two-input mixer has no use for.
        Plugin().update2(handle, 0.0, a.pixels.data(), b.pixels.data(), nullptr, out.pixels.data());
        return out;
    }
};

bool AllAlphaOpaque(const RgbaImage& image) {
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            if (image.At(x, y, 3) != 0xFF) return false;
    return true;
}

// Whether the colour of image equals that of expected on [x0, x1) x [y0, y1).
bool SameColour(const RgbaImage& image, const RgbaImage& expected, uint32_t x0, uint32_t x1, uint32_t y0,
                uint32_t y1) {
    // Alpha, channel 3, is left out. An empty range counts as equal, so a caller has to pass areas
    // that hold pixels for the answer to mean anything.
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                if (image.At(x, y, c) != expected.At(x, y, c)) return false;
    return true;
}

TEST(Frei0rInfo, DescribesAnRgbaMixerWithSevenParameters) {
    f0r_plugin_info_t info{};
    Plugin().get_plugin_info(&info);
    // An assertion rather than an expectation, because strlen on the next line cannot take null.
    ASSERT_NE(info.name, nullptr);
    EXPECT_GT(std::strlen(info.name), 0u);
    EXPECT_STREQ(info.author, "quadroll");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_MIXER2);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    // The plug-in's own version is the project's, as the package names it.
    EXPECT_EQ(info.major_version, QUADROLL_VERSION_MAJOR);
    EXPECT_EQ(info.minor_version, QUADROLL_VERSION_MINOR);
    EXPECT_EQ(info.num_params, 7);
    ASSERT_NE(info.explanation, nullptr);
    EXPECT_NE(std::string(info.explanation).find("quarter"), std::string::npos);
    // Nothing to compare here: the call passes by returning without touching the null pointer.
    Plugin().get_plugin_info(nullptr);
}

TEST(Frei0rInfo, NamesEachParameterAndIgnoresUnknownIndices) {
    const struct {
        const char* name;
        int type;
    } expected[] = {{"position", F0R_PARAM_DOUBLE},         {"vertical", F0R_PARAM_BOOL},
                    {"reverse", F0R_PARAM_BOOL},            {"horizontal mirror", F0R_PARAM_BOOL},
                    {"vertical mirror", F0R_PARAM_BOOL},    {"easing", F0R_PARAM_STRING},
                    {"keep alpha", F0R_PARAM_BOOL}};
    // The structure is zeroed for each index, so an entry the plug-in does not fill cannot show
    // the values of the one before.
    for (int i = 0; i < 7; ++i) {
        f0r_param_info_t info{};
        Plugin().get_param_info(&info, i);
        EXPECT_STREQ(info.name, expected[i].name);
        EXPECT_EQ(info.type, expected[i].type);
        ASSERT_NE(info.explanation, nullptr);
        EXPECT_GT(std::strlen(info.explanation), 0u);
    }
    // The nearest indices outside 0 to 6 on both sides, and one far out. The structure is filled
    // beforehand, so a write of any name or type shows.
    for (int index : {-1, 7, 1000}) {
        f0r_param_info_t info{"untouched", 77, nullptr};
        Plugin().get_param_info(&info, index);
        EXPECT_STREQ(info.name, "untouched");
        EXPECT_EQ(info.type, 77);
    }
    Plugin().get_param_info(nullptr, 0);
}

TEST(Frei0rParams, StartAtTheBeginningHorizontalForward) {
    Instance instance(8, 6);
    EXPECT_EQ(instance.Get(kPosition), 0.0);
    EXPECT_EQ(instance.Get(kVertical), 0.0);
    EXPECT_EQ(instance.Get(kReverse), 0.0);
}

// What is written and what must be read back. They differ where the plug-in limits or rounds the
// value: -0.5 is read as 0.0, and a switch set to 0.5 as 1.0.
struct ParamCase {
    const char* name;
    int index;
    double set;
    double reads;
    friend void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }
};

class ParamValueTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParamValueTest, ReadsBackAsStored) {
    const ParamCase& c = GetParam();
    Instance instance(8, 6);
    instance.Set(c.index, c.set);
    // Compared exactly, which also fixes the stored precision: 1e-300 would become 0 in a float,
    // so the position has to be kept as a double.
    EXPECT_EQ(instance.Get(c.index), c.reads);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The position is limited to 0 to 1, infinities included, and a switch is on from 0.5 upwards. NaN
// needs its own cases because every ordered comparison with it is false, so a plain pair of limit
// checks would let it through; it has to read as 0.
INSTANTIATE_TEST_SUITE_P(
    Values, ParamValueTest,
    ::testing::Values(ParamCase{"position_inside", kPosition, 0.3, 0.3},
                      ParamCase{"position_smallest", kPosition, 1e-300, 1e-300},
                      ParamCase{"position_one", kPosition, 1.0, 1.0},
                      ParamCase{"position_below", kPosition, -0.5, 0.0},
                      ParamCase{"position_above", kPosition, 1.5, 1.0},
                      ParamCase{"position_infinite", kPosition, kInf, 1.0},
                      ParamCase{"position_minus_infinite", kPosition, -kInf, 0.0},
                      ParamCase{"position_nan", kPosition, kNaN, 0.0},
                      ParamCase{"vertical_on", kVertical, 1.0, 1.0},
                      ParamCase{"vertical_half_is_on", kVertical, 0.5, 1.0},
                      ParamCase{"vertical_below_half_is_off", kVertical, 0.49, 0.0},
                      ParamCase{"reverse_on", kReverse, 1.0, 1.0},
                      ParamCase{"reverse_nan_is_off", kReverse, kNaN, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frei0rParams, CarelessCallsChangeNothing) {
    Instance instance(8, 6);
    // 0.4 is neither the starting value nor a limit, so a careless call that resets the position
    // or stores its own 1.0 is noticed below.
    instance.Set(kPosition, 0.4);
    instance.Set(-1, 1.0);
    instance.Set(7, 1.0);
    Plugin().set_param_value(instance.handle, nullptr, kPosition);
    Plugin().get_param_value(instance.handle, nullptr, kPosition);
    EXPECT_EQ(instance.Get(kPosition), 0.4);
    EXPECT_EQ(instance.Get(kVertical), 0.0);
    EXPECT_EQ(instance.Get(kReverse), 0.0);
    double untouched = -7.0;
    Plugin().get_param_value(instance.handle, &untouched, 7);
    EXPECT_EQ(untouched, -7.0);
    double value = 1.0;
    // With no instance there is nothing to set or to read, so the caller's variable must keep its
    // 1.0.
    Plugin().set_param_value(nullptr, &value, kPosition);
    Plugin().get_param_value(nullptr, &value, kPosition);
    EXPECT_EQ(value, 1.0);
}

// Frames of the plug-in against the module's own rendering: sizes (odd ones,
// one pixel, the odd size MLT passes), both styles, the reverse option and
// positions in every phase and at both ends. The inputs carry noisy alpha,
// which the output never shows.
struct FrameCase {
    uint32_t width, height;
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }
};

class FrameMatchTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameMatchTest, EqualsTheModuleForEveryStyleAndPosition) {
    const FrameCase& c = GetParam();
    const RgbaImage a = MakePicture(0, c.width, c.height, true), b = MakePicture(1, c.width, c.height, true);
    // One instance draws all 44 frames of a size (2 styles, 2 directions, 11 positions), so a
    // setting or frame left over from an earlier combination would show as a mismatch.
    Instance instance(c.width, c.height);
    ASSERT_NE(instance.handle, nullptr);
    for (bool vertical : {false, true}) {
        for (bool reverse : {false, true}) {
            // 0.25, 0.5 and 0.75 are exact in a float and fall right on the phase boundaries. 1e-9
            // is still above 0 as a float, and 0.9999999 becomes about 0.99999988, still below 1,
            // so both are drawn as moving frames and not as the ends.
            for (double position : {0.0, 1e-9, 0.1, 0.25, 0.3, 0.5, 0.6, 0.75, 0.9, 0.9999999, 1.0}) {
                SCOPED_TRACE(::testing::Message() << "vertical " << vertical << " reverse " << reverse
                                                  << " position " << position);
                instance.Set(kVertical, vertical);
                instance.Set(kReverse, reverse);
                instance.Set(kPosition, position);
                const RgbaImage got = instance.Mix(a, b);
                // The module takes its progress as a float, so the double position is narrowed
                // here. The plug-in has to arrive at the same float for the frames to agree to the
                // byte.
                const RgbaImage want =
                    RenderThroughModule(a, b, static_cast<float>(position),
                                        vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                                        reverse ? EFFECT_OPTION_REVERSE : 0);
                // Whole pixels are compared, alpha included. The first mismatch ends the test, and
                // the trace names its combination.
                ASSERT_EQ(got.pixels, want.pixels);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameMatchTest,
                         ::testing::Values(FrameCase{1, 1}, FrameCase{2, 3}, FrameCase{5, 3}, FrameCase{1, 7},
                                           FrameCase{9, 7}, FrameCase{17, 16}, FrameCase{322, 181},
                                           FrameCase{320, 240}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // size is joined with an x.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Where the quarters are on screen, checked on the frames alone: in the
// first phase only the top left quarter moves; in the second the top left
// one is finished (second input) while the bottom half is untouched.
TEST(Frei0rScreen, QuartersGoTopLeftTopRightBottomRightBottomLeft) {
    // Both sides are even, giving quarters of exactly 20 x 15. An odd side would have a middle
    // line shared by two quarters, and the halves compared below would no longer belong to one
    // quarter each.
    const uint32_t w = 40, h = 30;
    const RgbaImage a = MakePicture(0, w, h), b = MakePicture(1, w, h);
    Instance instance(w, h);
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        instance.Set(kVertical, vertical);
        // Each phase takes a quarter of the range, so 0.2 is inside the first one, 0.3 the second,
        // 0.6 the third and 0.8 the last.
        instance.Set(kPosition, 0.2);
        RgbaImage out = instance.Mix(a, b);
        EXPECT_FALSE(SameColour(out, a, 0, w / 2, 0, h / 2));  // top left moving
        EXPECT_TRUE(SameColour(out, a, w / 2, w, 0, h / 2));
        EXPECT_TRUE(SameColour(out, a, 0, w, h / 2, h));

        // The same instance moves on, so the quarter finished in the phase before must now show b
        // while those still to come keep showing a.
        instance.Set(kPosition, 0.3);
        out = instance.Mix(a, b);
        EXPECT_TRUE(SameColour(out, b, 0, w / 2, 0, h / 2));    // top left done
        EXPECT_FALSE(SameColour(out, a, w / 2, w, 0, h / 2));  // top right moving
        EXPECT_TRUE(SameColour(out, a, 0, w, h / 2, h));

        instance.Set(kPosition, 0.6);
        out = instance.Mix(a, b);
        EXPECT_TRUE(SameColour(out, b, 0, w, 0, h / 2));
        EXPECT_FALSE(SameColour(out, a, w / 2, w, h / 2, h));  // bottom right moving
        EXPECT_TRUE(SameColour(out, a, 0, w / 2, h / 2, h));

        instance.Set(kPosition, 0.8);
        out = instance.Mix(a, b);
        EXPECT_TRUE(SameColour(out, b, 0, w, 0, h / 2));
        EXPECT_TRUE(SameColour(out, b, w / 2, w, h / 2, h));
        // Compared with b, unlike the other moving quarters: this shows that the last quarter is
        // not finished yet, where a difference from a would only show that it has started.
        EXPECT_FALSE(SameColour(out, b, 0, w / 2, h / 2, h));  // bottom left moving
    }
}

// The output may be one of the inputs (an in-place host), frames may come in
// any order and repeat, and a second instance gives the same frames.
TEST(Frei0rFrames, KeepNoStateAndAllowTheOutputToBeAnInput) {
    const uint32_t w = 23, h = 17;
    const RgbaImage a = MakePicture(0, w, h), b = MakePicture(1, w, h);
    Instance first(w, h), second(w, h);
    first.Set(kVertical, 1.0);
    second.Set(kVertical, 1.0);
    // Out of order on purpose: 0.1 returns after 0.55, and 0.9 is both first and last, so a frame
    // that depended on the one before would differ from the module's.
    const double positions[] = {0.9, 0.1, 0.55, 0.1, 0.3, 0.9};
    for (double position : positions) {
        SCOPED_TRACE(position);
        first.Set(kPosition, position);
        second.Set(kPosition, position);
        const RgbaImage want = RenderThroughModule(a, b, static_cast<float>(position), EFFECT_FLAG_VERTICAL, 0);
        EXPECT_EQ(first.Mix(a, b).pixels, want.pixels);
        EXPECT_EQ(second.Mix(a, b).pixels, want.pixels);

        // New copies for each position, since the calls below overwrite them. a and b stay intact
        // for the reference and for the next round.
        RgbaImage inPlaceFrom = a, inPlaceTo = b;
        Plugin().update2(first.handle, 0.0, inPlaceFrom.pixels.data(), b.pixels.data(), nullptr,
                         inPlaceFrom.pixels.data());
        Plugin().update2(first.handle, 0.0, a.pixels.data(), inPlaceTo.pixels.data(), nullptr,
                         inPlaceTo.pixels.data());
        EXPECT_EQ(inPlaceFrom.pixels, want.pixels);
        EXPECT_EQ(inPlaceTo.pixels, want.pixels);

        // One buffer for all three: the transition of a picture into itself.
        RgbaImage all = a;
        // Both inputs and the output are the same memory, so the expected frame is the module's
        // with a given twice.
        Plugin().update2(first.handle, 0.0, all.pixels.data(), all.pixels.data(), nullptr, all.pixels.data());
        EXPECT_EQ(all.pixels, RenderThroughModule(a, a, static_cast<float>(position), EFFECT_FLAG_VERTICAL, 0).pixels);
    }
}

// Frames that overlap in part are no frames a host hands over; an output
// overlapping both of two different inputs is left as it is rather than
// drawn from pixels it is overwriting.
TEST(Frei0rCareless, OutputOverlappingBothInputsIsLeftAlone) {
    const uint32_t w = 8, h = 6;
    // One picture of double height serves as a buffer for two frames of 48 pixels, one after the
    // other.
    const RgbaImage a = MakePicture(0, w, h * 2);
    RgbaImage buffer = a;
    const RgbaImage before = buffer;
    Instance instance(w, h);
    instance.Set(kPosition, 0.4);
    uint32_t* base = buffer.pixels.data();
    // The first input is pixels 0 to 47, the second 48 to 95 and the output 24 to 71, so the
    // output covers half of each input. The call must write nothing, although 0.4 is a position
    // that would need drawing.
    Plugin().update2(instance.handle, 0.0, base, base + w * h, nullptr, base + w * h / 2);
    EXPECT_EQ(buffer.pixels, before.pixels);
}

TEST(Frei0rFrames, OutputIsOpaqueWhateverTheInputAlpha) {
    const RgbaImage a = MakePicture(0, 11, 9, true), b = MakePicture(1, 11, 9, true);
    Instance instance(11, 9);
    // The two ends matter most: there the frame is one input unchanged, and a plain copy of it
    // would bring the noisy alpha along.
    for (double position : {0.0, 0.4, 1.0}) {
        instance.Set(kPosition, position);
        EXPECT_TRUE(AllAlphaOpaque(instance.Mix(a, b))) << position;
    }
}

TEST(Frei0rCareless, MissingFramesLeaveTheOutputAlone) {
    const RgbaImage a = MakePicture(0, 6, 4), b = MakePicture(1, 6, 4);
    Instance instance(6, 4);
    // A position in mid-transition, so an untouched output comes from the missing frame and not
    // from there being nothing to draw.
    instance.Set(kPosition, 0.5);
    RgbaImage out(6, 4, kUntouched);
    // All the calls share one output and it is checked once at the end, so a write by any of them
    // fails the test. The call with a null output has only to return.
    const RgbaImage untouched = out;
    Plugin().update2(instance.handle, 0.0, nullptr, b.pixels.data(), nullptr, out.pixels.data());
    Plugin().update2(instance.handle, 0.0, a.pixels.data(), nullptr, nullptr, out.pixels.data());
    Plugin().update2(instance.handle, 0.0, a.pixels.data(), b.pixels.data(), nullptr, nullptr);
    Plugin().update2(nullptr, 0.0, a.pixels.data(), b.pixels.data(), nullptr, out.pixels.data());
    // A host that drives the mixer as a filter has no second input to give.
    Plugin().update(instance.handle, 0.0, a.pixels.data(), out.pixels.data());
    Plugin().update(nullptr, 0.0, a.pixels.data(), out.pixels.data());
    EXPECT_EQ(out.pixels, untouched.pixels);
    Plugin().destruct(nullptr);
}

TEST(Frei0rCareless, EmptySizesGiveAnInstanceThatDrawsNothing) {
    const RgbaImage a = MakePicture(0, 4, 4), b = MakePicture(1, 4, 4);
    // An empty size still gives an instance, unlike the oversized ones in the next test, and its
    // parameters work as usual. The buffers are real 4 x 4 pictures, so a plug-in that drew anyway
    // would leave a visible mark.
    for (auto [w, h] : {std::pair{0u, 0u}, std::pair{0u, 5u}, std::pair{5u, 0u}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        Instance instance(w, h);
        ASSERT_NE(instance.handle, nullptr);
        instance.Set(kPosition, 0.5);
        EXPECT_EQ(instance.Get(kPosition), 0.5);
        RgbaImage out(4, 4, kUntouched);
        const RgbaImage untouched = out;
        Plugin().update2(instance.handle, 0.0, a.pixels.data(), b.pixels.data(), nullptr, out.pixels.data());
        EXPECT_EQ(out.pixels, untouched.pixels);
    }
}

TEST(Frei0rCareless, SizesBeyondThe32BitPictureGiveNoInstance) {
    // The limit is 2147483647 bytes. 50000 x 50000 pixels at 3 bytes are 7.5 billion. A row of
    // 536870912 pixels takes 1610612736 bytes at 3 each, which fits, but 2147483648 at 4 each, one
    // too many.
    const struct {
        unsigned width, height;
        const char* why;
    } refused[] = {
        {50000, 50000, "the editor's picture over 2^31 - 1 bytes"},
        {0xFFFFFFFFu, 1, "width beyond any picture"},
        {1, 0xFFFFFFFFu, "height beyond any picture"},
        // A 3-byte row that fits, a 4-byte row that does not: refused
        // before the 2 GB frame is allocated, not drawn past its end.
        {536870912u, 1, "4-byte row of 2^31 bytes"},
        {600000000u, 1, "4-byte row past 2^31 bytes"},
    };
    for (const auto& size : refused) {
        SCOPED_TRACE(size.why);
        f0r_instance_t instance = Plugin().construct(size.width, size.height);
        EXPECT_EQ(instance, nullptr);
        // Reached only when the refusal failed; the instance is destroyed so the remaining sizes
        // still run without leaving it behind.
        if (instance != nullptr) Plugin().destruct(instance);
    }
}


// The options appended after the first three, each against what it is
// defined as, drawn through the module: the easing is the module at e(p);
// a mirror is the mirrored module frame of the mirrored inputs; kept alpha
// is the alpha of the input whose pixel is shown, told apart by drawing a
// white FROM and a grey TO through the module.
namespace options {

using frei0r_testing::Mirrored;  // module_reference.h

TEST(Frei0rOptions, EasingTextsReadBackAndAnUnknownOneChangesNothing) {
    Instance instance(8, 6);
    EXPECT_EQ(instance.GetText(kEasing), "linear");
    for (const char* name : {"in", "out", "in-out", "linear"}) {
        instance.SetText(kEasing, name);
        EXPECT_EQ(instance.GetText(kEasing), name);
    }
    // Set to something other than the default first, so that falling back to "linear" on an
    // unknown text would be caught as well as accepting it.
    instance.SetText(kEasing, "out");
    // The match has to be exact: a capital letter, a longer name or a trailing space makes the
    // text unknown.
    for (const char* wrong : {"", "Out", "ease-in", "in-out "}) instance.SetText(kEasing, wrong);
    Plugin().set_param_value(instance.handle, nullptr, kEasing);
    EXPECT_EQ(instance.GetText(kEasing), "out");
}

struct OptionCase {
    uint32_t width, height;
    bool vertical, reverse;
};
// Each pairing of style and direction once, over even and odd sides and one picture taller than it
// is wide.
const OptionCase kOptionCases[] = {{16, 10, false, false}, {15, 9, true, false}, {7, 12, false, true}, {33, 17, true, true}};
// Two positions in each phase. The ends and 0.5 must stay out: the easing test needs positions
// that every curve moves, and in-out maps 0, 0.5 and 1 to themselves. At the ends, too, only one
// input shows, which the alpha test does not accept.
const double kPositions[] = {0.05, 0.2, 0.3, 0.45, 0.6, 0.7, 0.85, 0.95};

TEST(Frei0rOptions, EasedFramesAreTheModuleAtTheEasedProgress) {
    const struct {
        const char* name;
        // For 0.2 the curves give 0.04, 0.36 and 0.104, so "out" already reaches the second phase
        // while the others stay in the first.
        double (*curve)(double);
    } curves[] = {{"in", [](double t) { return t * t; }},
                  {"out", [](double t) { return t * (2.0 - t); }},
                  {"in-out", [](double t) { return (t * t) * (3.0 - 2.0 * t); }}};
    for (const OptionCase& c : kOptionCases) {
        const RgbaImage a = MakePicture(0, c.width, c.height, true), b = MakePicture(1, c.width, c.height, true);
        Instance instance(c.width, c.height);
        instance.Set(kVertical, c.vertical);
        instance.Set(kReverse, c.reverse);
        for (const auto& curve : curves) {
            instance.SetText(kEasing, curve.name);
            for (double p : kPositions) {
                SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << curve.name << " " << p);
                instance.Set(kPosition, p);
                // The curve is worked out in double and narrowed last. Narrowing p first could end
                // on a neighbouring float, and the frames are compared to the byte.
                const float eased = static_cast<float>(curve.curve(p));
                // Guards the test itself: if easing left the progress as it was, a plug-in that
                // ignored the option would pass.
                ASSERT_NE(eased, static_cast<float>(p));
                const RgbaImage want = RenderThroughModule(a, b, eased, c.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                                                           c.reverse ? EFFECT_OPTION_REVERSE : 0);
                ASSERT_EQ(instance.Mix(a, b).pixels, want.pixels);
            }
        }
    }
}

TEST(Frei0rOptions, MirroredFramesAreTheMirroredModuleFramesOfMirroredInputs) {
    for (const OptionCase& c : kOptionCases) {
        const RgbaImage a = MakePicture(0, c.width, c.height, true), b = MakePicture(1, c.width, c.height, true);
        Instance instance(c.width, c.height);
        instance.Set(kVertical, c.vertical);
        instance.Set(kReverse, c.reverse);
        // Bit 0 mirrors the columns and bit 1 the rows, so 1, 2 and 3 are left-right, top-bottom
        // and both. 0 would be the plain frame, which FrameMatchTest covers.
        for (int m = 1; m < 4; ++m) {
            const bool columns = (m & 1) != 0, rows = (m & 2) != 0;
            instance.Set(kMirrorH, columns);
            instance.Set(kMirrorV, rows);
            for (double p : kPositions) {
                SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " mirror " << m << " " << p);
                instance.Set(kPosition, p);
                // The inputs are mirrored, drawn and mirrored back, so the pictures themselves
                // stay the right way round and only the movement is mirrored: with the columns
                // mirrored, the first quarter to move is the top right one.
                const RgbaImage want = Mirrored(
                    RenderThroughModule(Mirrored(a, columns, rows), Mirrored(b, columns, rows), static_cast<float>(p),
                                        c.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                                        c.reverse ? EFFECT_OPTION_REVERSE : 0),
                    columns, rows);
                ASSERT_EQ(instance.Mix(a, b).pixels, want.pixels);
            }
        }
    }
}

TEST(Frei0rOptions, KeptAlphaIsTheShownInputsAlpha) {
    for (const OptionCase& c : kOptionCases) {
        RgbaImage a = MakePicture(0, c.width, c.height, true), b = MakePicture(1, c.width, c.height, true);
        // Plain pictures standing in for a and b: drawn with the same flags, options and progress,
        // they show for each pixel which input it came from.
        const RgbaImage white(c.width, c.height, 0xFFFFFFFFu), grey(c.width, c.height, 0xFF808080u);
        Instance instance(c.width, c.height);
        instance.Set(kVertical, c.vertical);
        instance.Set(kReverse, c.reverse);
        instance.Set(kKeepAlpha, 1.0);
        // One alpha per input, so the alpha tells the input apart.
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) a.At(x, y, 3) = 0x40, b.At(x, y, 3) = 0xC0;
        for (double p : kPositions) {
            SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << p);
            instance.Set(kPosition, p);
            const uint32_t flags = c.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL;
            const uint8_t options = c.reverse ? EFFECT_OPTION_REVERSE : 0;
            // The colours are already right, but the module's frames come back opaque, so the
            // alpha is replaced pixel by pixel below.
            RgbaImage want = RenderThroughModule(a, b, static_cast<float>(p), flags, options);
            const RgbaImage which = RenderThroughModule(white, grey, static_cast<float>(p), flags, options);
            int fromPixels = 0, toPixels = 0;
            for (uint32_t y = 0; y < c.height; ++y) {
                for (uint32_t x = 0; x < c.width; ++x) {
                    // 192 lies midway between white, 255, and grey, 128. The roll darkens pixels,
                    // so white may lose up to 63 and still count as FROM, while darkened grey only
                    // moves further below the limit.
                    const bool fromShown = which.At(x, y, 0) >= 192;
                    want.At(x, y, 3) = fromShown ? 0x40 : 0xC0;
                    (fromShown ? fromPixels : toPixels) += 1;
                }
            }
            // Both inputs have to appear in the frame; otherwise a plug-in that took the alpha
            // from one input throughout could pass.
            EXPECT_GT(fromPixels, 0);
            EXPECT_GT(toPixels, 0);
            ASSERT_EQ(instance.Mix(a, b).pixels, want.pixels);
        }
    }
}

TEST(Frei0rOptions, AllOffIsTheFrameOfBefore) {
    // Switched on and off again, every option leaves the plain module frame.
    const RgbaImage a = MakePicture(0, 21, 13, true), b = MakePicture(1, 21, 13, true);
    Instance instance(21, 13);
    instance.Set(kMirrorH, 1.0);
    instance.Set(kMirrorV, 1.0);
    instance.Set(kKeepAlpha, 1.0);
    instance.SetText(kEasing, "in-out");
    (void)instance.Mix(a, b);
    // A frame has been drawn with everything on by now, so whatever the instance keeps for the
    // options exists and must not reach the frames below.
    instance.Set(kMirrorH, 0.0);
    instance.Set(kMirrorV, 0.0);
    instance.Set(kKeepAlpha, 0.0);
    instance.SetText(kEasing, "linear");
    for (double p : kPositions) {
        instance.Set(kPosition, p);
        ASSERT_EQ(instance.Mix(a, b).pixels, RenderThroughModule(a, b, static_cast<float>(p), EFFECT_FLAG_HORIZONTAL, 0).pixels);
    }
}

}  // namespace options

}  // namespace
