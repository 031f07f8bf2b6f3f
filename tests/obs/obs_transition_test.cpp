// The transition inside libobs, headless: OBS 29 on Mesa's llvmpipe under
// Xvfb (DISPLAY from scripts/test.d/80-obs.sh), our module loaded the way
// OBS loads a plug-in, two picture sources, the transition on output
// channel 0 in manual mode.
//
// For each case the transition's own render target (drawn into a texture
// of ours) must equal, byte for byte, the module's frame on the two
// textures OBS hands transitions (read back by a probe transition), for
// the GPU path and the CPU path alike. OBS's final output passes may move a
// value by 1 next to sharp edges: it must stay within 1, and the count of
// values that differ is reported.
#include <gtest/gtest.h>
#include <obs-module.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "render/line_table.h"
#include "tests/frei0r/module_reference.h"
#include "tests/frei0r/png_file.h"
#include "tests/frei0r/rgba_image.h"
#include "tests/obs/obs_session.h"

namespace {

using frei0r_testing::RgbaImage;
namespace fs = std::filesystem;

constexpr const char* kTransitionId = "quadroll_four_piece_roll";

// ---- the session: libobs, the image source module and ours

class ObsEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(obs_testing::StartObs(&error)) << error;
        ASSERT_EQ(obs_testing::LoadSystemModule("image-source"), MODULE_SUCCESS);
        ASSERT_EQ(obs_testing::LoadModule(QUADROLL_OBS_BUILD_DIR "/bin/64bit/quadroll-obs.so",
                                          QUADROLL_OBS_BUILD_DIR "/data"),
                  MODULE_SUCCESS);
    }
    void TearDown() override { obs_testing::StopObs(); }
};

const testing::Environment* const kObs = testing::AddGlobalTestEnvironment(new ObsEnvironment);

// A folder of the running case's own: the cases run in parallel processes.
std::string WorkDir() {
    const std::string dir =
        std::string(QUADROLL_OBS_WORK_DIR) + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir;
}

// An RGBA PNG (png_file.h writes colour only).
bool WriteRgbaPng(const std::string& path, const RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.Bytes(), 0, nullptr) != 0;
}

// noisyAlpha: every pixel has an alpha of its own.
std::string WritePicture(int which, uint32_t cx, uint32_t cy, bool noisyAlpha = false) {
    const std::string path = WorkDir() + "/picture" + std::to_string(which) + "_" + std::to_string(cx) + "x" +
                             std::to_string(cy) + (noisyAlpha ? "_alpha" : "") + ".png";
    if (noisyAlpha) {
        EXPECT_TRUE(WriteRgbaPng(path, frei0r_testing::MakePicture(which, cx, cy, true))) << path;
        return path;
    }
    std::string error;
    EXPECT_TRUE(frei0r_testing::WritePng(path, frei0r_testing::MakePicture(which, cx, cy), &error)) << error;
    return path;
}

struct Settings {
    bool vertical = false;
    bool reverse = false;
    bool onCpu = false;
    int mirror = 0;  // 0 none, 1 left and right, 2 top and bottom, 3 both
    const char* easing = "linear";
    bool keepAlpha = false;
};

void Apply(obs_source_t* transition, const Settings& s) {
    obs_data_t* data = obs_data_create();
    obs_data_set_int(data, "style", s.vertical ? 1 : 0);
    obs_data_set_bool(data, "reverse", s.reverse);
    obs_data_set_bool(data, "draw_on_cpu", s.onCpu);
    obs_data_set_int(data, "mirror", s.mirror);
    obs_data_set_string(data, "easing", s.easing);
    obs_data_set_bool(data, "keep_alpha", s.keepAlpha);
    obs_source_update(transition, data);
    obs_data_release(data);
}

RgbaImage ModuleFrame(const obs_testing::TexturePair& pictures, float t, const Settings& s) {
    return frei0r_testing::RenderThroughModule(pictures.a, pictures.b, t,
                                               s.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                                               s.reverse ? EFFECT_OPTION_REVERSE : 0);
}

struct Difference {
    size_t values = 0;  // bytes that differ at all
    int largest = 0;
};

// All four bytes of every pixel, or only the colour bytes.
Difference Compare(const RgbaImage& a, const RgbaImage& b, bool withAlpha) {
    Difference d;
    if (a.pixels.size() != b.pixels.size()) return {~size_t{0}, 255};
    for (size_t i = 0; i < a.pixels.size() * 4; ++i) {
        if (!withAlpha && i % 4 == 3) continue;
        const int diff = std::abs(int{a.Bytes()[i]} - int{b.Bytes()[i]});
        if (diff != 0) ++d.values;
        if (diff > d.largest) d.largest = diff;
    }
    return d;
}

// ---- one canvas: two pictures, the transition on channel 0

class Canvas {
  public:
    Canvas(uint32_t cx, uint32_t cy, bool hdr = false, bool noisyAlpha = false) : cx_(cx), cy_(cy) {
        std::string error;
        ok_ = obs_testing::ResetVideo(cx, cy, hdr, &error);
        EXPECT_TRUE(ok_) << error;
        pictureA_ = obs_testing::MakePictureSource("A", WritePicture(0, cx, cy, noisyAlpha));
        pictureB_ = obs_testing::MakePictureSource("B", WritePicture(1, cx, cy, noisyAlpha));
        transition_ = obs_source_create_private(kTransitionId, "roll", nullptr);
        EXPECT_NE(transition_, nullptr);
        if (hdr) {
            // Scenes, as the studio transitions between: on an HDR canvas
            // they render in 16-bit float.
            sceneA_ = obs_testing::MakeScene("scene A", pictureA_);
            sceneB_ = obs_testing::MakeScene("scene B", pictureB_);
        }
        obs_transition_set(transition_, A());
        obs_set_output_source(0, transition_);
        if (!hdr) frames_ = std::make_unique<obs_testing::FrameGrabber>();
    }
    ~Canvas() {
        frames_.reset();
        obs_set_output_source(0, nullptr);
        obs_source_release(transition_);
        obs_scene_release(sceneA_);
        obs_scene_release(sceneB_);
        obs_source_release(pictureA_);
        obs_source_release(pictureB_);
    }

    bool ok() const { return ok_ && transition_ != nullptr; }
    obs_source_t* A() const { return sceneA_ ? obs_scene_get_source(sceneA_) : pictureA_; }
    obs_source_t* B() const { return sceneB_ ? obs_scene_get_source(sceneB_) : pictureB_; }
    obs_source_t* transition() const { return transition_; }

    obs_testing::TexturePair Textures() const {
        return obs_testing::TexturesHandedToTransitions(A(), B(), cx_, cy_);
    }

    // The transition at t with settings s: its own target.
    RgbaImage Target(float t, const Settings& s) {
        Apply(transition_, s);
        obs_testing::ShowTransitionAt(transition_, A(), B(), t);
        return obs_testing::RenderToImage(transition_, cx_, cy_);
    }

    // The output's frame once it shows `expected` within 1 (it lags the
    // canvas by a few frames, more when the video thread lags), or the
    // newest after 60 frames.
    RgbaImage Output(const RgbaImage& expected) {
        RgbaImage output;
        for (int i = 0; i < 60 && frames_ && frames_->WaitFrames(1); ++i) {
            output = frames_->Latest();
            if (output.width != expected.width || Compare(output, expected, false).largest <= 1) break;
        }
        return output;
    }

    std::vector<float> FloatTarget(float t, const Settings& s) {
        Target(t, s);
        return obs_testing::RenderToFloats(transition_, cx_, cy_);
    }

  private:
    uint32_t cx_, cy_;
    bool ok_ = false;
    obs_source_t *pictureA_ = nullptr, *pictureB_ = nullptr, *transition_ = nullptr;
    obs_scene_t *sceneA_ = nullptr, *sceneB_ = nullptr;
    std::unique_ptr<obs_testing::FrameGrabber> frames_;
};

// ---- the frames

struct Size {
    uint32_t cx, cy;
};

// Positions: both ends, every phase bound, and between them.
constexpr float kPositions[] = {0.0f, 0.1f, 0.25f, 0.3f, 0.5f, 0.62f, 0.75f, 0.9f, 1.0f};
constexpr float kReversePositions[] = {0.1f, 0.25f, 0.62f, 0.9f};

void CheckCanvas(const Size& size) {
    Canvas canvas(size.cx, size.cy);
    ASSERT_TRUE(canvas.ok());
    const obs_testing::TexturePair pictures = canvas.Textures();
    ASSERT_EQ(pictures.a.width, size.cx) << "no textures reached the probe transition";
    // The textures are the pictures' own bytes (informative: OBS draws the
    // sources into them).
    const Difference fromFiles = Compare(pictures.a, frei0r_testing::MakePicture(0, size.cx, size.cy), true);
    std::printf("%ux%u: texture A differs from its PNG in %zu values (largest %d)\n", size.cx, size.cy,
                fromFiles.values, fromFiles.largest);

    int frames = 0, outputFrames = 0;
    size_t outputValues = 0;
    int outputLargest = 0;
    size_t targetValues[2] = {0, 0};
    for (bool onCpu : {false, true}) {
        for (bool vertical : {false, true}) {
            for (bool reverse : {false, true}) {
                for (float t : reverse ? std::vector<float>(std::begin(kReversePositions), std::end(kReversePositions))
                                       : std::vector<float>(std::begin(kPositions), std::end(kPositions))) {
                    const Settings s{vertical, reverse, onCpu};
                    const RgbaImage target = canvas.Target(t, s);
                    const RgbaImage expected = ModuleFrame(pictures, t, s);
                    const RgbaImage output = canvas.Output(expected);
                    const Difference d = Compare(target, expected, true);
                    targetValues[onCpu] += d.values;
                    EXPECT_EQ(d.values, 0u) << size.cx << "x" << size.cy << (onCpu ? " CPU" : " GPU") << " path, "
                                            << (vertical ? "vertical" : "horizontal") << (reverse ? " reversed" : "")
                                            << " t=" << t << ": largest difference " << d.largest;
                    if (t == 0.3f && !reverse && !onCpu) {
                        std::string error;
                        frei0r_testing::WritePng(WorkDir() + "/target" + (vertical ? "_v" : "_h") + ".png",
                                                 target, &error);
                    }
                    // OBS rounds its output down to a multiple of 4 x 2
                    // pixels and scales the canvas to it: only a canvas of
                    // such a size reaches the output 1:1.
                    if (output.width == size.cx && output.height == size.cy) {
                        const Difference o = Compare(output, expected, false);
                        EXPECT_LE(o.largest, 1) << "final output at t=" << t;
                        outputValues += o.values;
                        if (o.largest > outputLargest) outputLargest = o.largest;
                        ++outputFrames;
                    }
                    ++frames;
                }
            }
        }
    }
    std::printf("%ux%u: %d frames; transition target vs module: GPU path %zu, CPU path %zu differing bytes; "
                "final output (%d frames compared): %zu colour values differ (of %zu), largest %d\n",
                size.cx, size.cy, frames, targetValues[0], targetValues[1], outputFrames, outputValues,
                size_t{size.cx} * size.cy * 3 * outputFrames, outputLargest);
    testing::Test::RecordProperty("frames", frames);
    testing::Test::RecordProperty("output_values_differing", static_cast<int>(outputValues));
}

TEST(ObsTransition, Frames1280x720) { CheckCanvas({1280, 720}); }
TEST(ObsTransition, Frames1920x1080) { CheckCanvas({1920, 1080}); }
TEST(ObsTransition, FramesOddSize1279x719) { CheckCanvas({1279, 719}); }

// What the studio shows: the name from the locale file, and the two
// properties with their texts.
TEST(ObsTransition, NameAndProperties) {
    EXPECT_STREQ(obs_source_get_display_name(kTransitionId), "Four-piece roll");
    obs_properties_t* props = obs_get_source_properties(kTransitionId);
    ASSERT_NE(props, nullptr);
    obs_property_t* style = obs_properties_get(props, "style");
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(obs_property_description(style), "Style");
    ASSERT_EQ(obs_property_list_item_count(style), 2u);
    EXPECT_STREQ(obs_property_list_item_name(style, 0), "Horizontal");
    EXPECT_STREQ(obs_property_list_item_name(style, 1), "Vertical");
    obs_property_t* reverse = obs_properties_get(props, "reverse");
    ASSERT_NE(reverse, nullptr);
    EXPECT_STREQ(obs_property_description(reverse), "Reverse");
    EXPECT_EQ(obs_properties_get(props, "draw_on_cpu"), nullptr);
    obs_properties_destroy(props);
}

// Style and Reverse change the frames, each as the module's flags say.
TEST(ObsTransition, PropertiesChangeTheFrames) {
    Canvas canvas(640, 360);
    ASSERT_TRUE(canvas.ok());
    const obs_testing::TexturePair pictures = canvas.Textures();
    const Settings settings[] = {{false, false, false}, {true, false, false}, {false, true, false}};
    RgbaImage frames[3];
    for (int i = 0; i < 3; ++i) {
        frames[i] = canvas.Target(0.3f, settings[i]);
        EXPECT_EQ(Compare(frames[i], ModuleFrame(pictures, 0.3f, settings[i]), true).values, 0u) << i;
    }
    EXPECT_GT(Compare(frames[0], frames[1], true).values, 10000u) << "Style did not change the frame";
    EXPECT_GT(Compare(frames[0], frames[2], true).values, 10000u) << "Reverse did not change the frame";
}

// The options, each against its composition of module frames: a mirror
// is the mirrored frame of the mirrored textures, an easing the frame at
// e(t), kept alpha the alpha of the texture pixel each pixel shows (found
// from the module's frame of position-coded pictures), on the GPU and the
// CPU path's settings alike, at an odd and an even size.
TEST(ObsTransition, OptionPropertiesAndTexts) {
    obs_properties_t* props = obs_get_source_properties(kTransitionId);
    ASSERT_NE(props, nullptr);
    obs_property_t* mirror = obs_properties_get(props, "mirror");
    ASSERT_NE(mirror, nullptr);
    EXPECT_STREQ(obs_property_description(mirror), "Mirror");
    ASSERT_EQ(obs_property_list_item_count(mirror), 4u);
    EXPECT_STREQ(obs_property_list_item_name(mirror, 1), "Left and right");
    EXPECT_STREQ(obs_property_list_item_name(mirror, 3), "Both");
    obs_property_t* easing = obs_properties_get(props, "easing");
    ASSERT_NE(easing, nullptr);
    EXPECT_STREQ(obs_property_description(easing), "Easing");
    ASSERT_EQ(obs_property_list_item_count(easing), 4u);
    EXPECT_STREQ(obs_property_list_item_string(easing, 3), "in-out");
    EXPECT_STREQ(obs_property_list_item_name(easing, 3), "Ease in and out");
    obs_property_t* alpha = obs_properties_get(props, "keep_alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_STREQ(obs_property_description(alpha), "Keep transparency");
    obs_properties_destroy(props);
}

RgbaImage Mirrored(const RgbaImage& image, int mirror) {
    RgbaImage out(image.width, image.height);
    const bool columns = (mirror & 1) != 0, rows = (mirror & 2) != 0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            out.pixels[size_t{y} * image.width + x] =
                image.pixels[size_t{rows ? image.height - 1 - y : y} * image.width + (columns ? image.width - 1 - x : x)];
    return out;
}

// Column and row (40 on) in the first two bytes, the picture (255 or 128)
// in the third: the module darkens all three alike by at most 30.
RgbaImage PositionCoded(uint32_t cx, uint32_t cy, uint8_t which) {
    RgbaImage p(cx, cy);
    for (uint32_t y = 0; y < cy; ++y)
        for (uint32_t x = 0; x < cx; ++x) {
            p.At(x, y, 0) = static_cast<uint8_t>(40 + x);
            p.At(x, y, 1) = static_cast<uint8_t>(40 + y);
            p.At(x, y, 2) = which;
            p.At(x, y, 3) = 0xFF;
        }
    return p;
}

// Progress e(t) of an easing, written out as its definition.
float Eased(const char* easing, float t) {
    const double x = t;
    const std::string e = easing;
    if (e == "in") return static_cast<float>(x * x);
    if (e == "out") return static_cast<float>(x * (2.0 - x));
    if (e == "in-out") return static_cast<float>((x * x) * (3.0 - 2.0 * x));
    return t;
}

// The frame s defines: the mirror of the module's frame of the mirrored
// pictures at e(t); with kept alpha, each pixel's alpha that of the picture
// pixel it shows, found by drawing position-coded pictures the same way
// (which code a place in a byte: kept alpha up to 215 x 215).
RgbaImage Composition(const obs_testing::TexturePair& pictures, float t, const Settings& s) {
    const int flags = s.vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL;
    const int reverse = s.reverse ? EFFECT_OPTION_REVERSE : 0;
    const float progress = Eased(s.easing, t);
    auto composed = [&](const RgbaImage& a, const RgbaImage& b) {
        return Mirrored(frei0r_testing::RenderThroughModule(Mirrored(a, s.mirror), Mirrored(b, s.mirror), progress,
                                                            flags, reverse),
                        s.mirror);
    };
    RgbaImage want = composed(pictures.a, pictures.b);
    if (!s.keepAlpha) return want;
    const uint32_t cx = want.width, cy = want.height;
    const RgbaImage where = composed(PositionCoded(cx, cy, 255), PositionCoded(cx, cy, 128));
    for (uint32_t y = 0; y < cy; ++y)
        for (uint32_t x = 0; x < cx; ++x) {
            const bool isA = where.At(x, y, 2) >= 192;
            const int darken = (isA ? 255 : 128) - where.At(x, y, 2);
            const uint32_t sx = where.At(x, y, 0) + darken - 40, sy = where.At(x, y, 1) + darken - 40;
            EXPECT_TRUE(sx < cx && sy < cy);
            if (sx < cx && sy < cy) want.At(x, y, 3) = (isA ? pictures.a : pictures.b).At(sx, sy, 3);
        }
    return want;
}

// Each option against its composition, on both paths, at an odd and an
// even size, on pictures with noisy alpha (so alpha not kept must come out
// opaque, and kept alpha must be the right pixel's).
TEST(ObsTransition, OptionsAreTheirCompositionsOfModuleFrames) {
    // vertical, reverse, (path), mirror, easing, keep alpha
    const Settings cases[] = {
        {false, false, false, 1, "linear", false}, {true, false, false, 1, "linear", true},
        {true, false, false, 2, "linear", false},  {false, false, false, 2, "in", true},
        {false, false, false, 3, "linear", false}, {true, true, false, 3, "in-out", true},
        {false, false, false, 0, "linear", true},  {true, false, false, 0, "linear", true},
        {false, false, false, 0, "in", false},     {false, false, false, 0, "out", false},
        {true, false, false, 0, "in-out", false},
    };
    for (const Size size : {Size{161, 97}, Size{160, 96}}) {
        Canvas canvas(size.cx, size.cy, false, true);
        ASSERT_TRUE(canvas.ok());
        const obs_testing::TexturePair pictures = canvas.Textures();
        ASSERT_EQ(pictures.a.width, size.cx);
        size_t seeThrough = 0;  // texels with alpha below 255: the alpha cases show
        for (const uint32_t p : pictures.a.pixels) seeThrough += (p >> 24) != 0xFF;
        ASSERT_GT(seeThrough, size_t{size.cx} * size.cy / 2);
        for (bool onCpu : {false, true}) {
            for (const float t : {0.2f, 0.45f, 0.7f, 0.9f}) {
                for (Settings s : cases) {
                    s.onCpu = onCpu;
                    const Difference d = Compare(canvas.Target(t, s), Composition(pictures, t, s), true);
                    EXPECT_EQ(d.values, 0u) << size.cx << "x" << size.cy << (onCpu ? " CPU" : " GPU") << " path t=" << t
                                            << (s.vertical ? " vertical" : " horizontal")
                                            << (s.reverse ? " reversed" : "") << " mirror " << s.mirror << " easing "
                                            << s.easing << (s.keepAlpha ? " alpha kept" : "") << ": largest "
                                            << d.largest;
                }
            }
        }
    }
}

// One transition kept while the canvas changes size, as when the user
// changes the studio's resolution: the CPU path's staging surfaces and
// frame follow the size, smaller and larger, and back.
TEST(ObsTransition, CpuPathFollowsTheCanvasSize) {
    obs_source_t* transition = obs_source_create_private(kTransitionId, "roll", nullptr);
    ASSERT_NE(transition, nullptr);
    const Settings onCpu{false, false, true};
    for (const Size size : {Size{640, 360}, Size{320, 240}, Size{960, 540}, Size{640, 360}}) {
        SCOPED_TRACE(::testing::Message() << size.cx << "x" << size.cy);
        std::string error;
        ASSERT_TRUE(obs_testing::ResetVideo(size.cx, size.cy, false, &error)) << error;
        obs_source_t* a = obs_testing::MakePictureSource("A", WritePicture(0, size.cx, size.cy));
        obs_source_t* b = obs_testing::MakePictureSource("B", WritePicture(1, size.cx, size.cy));
        obs_transition_set(transition, a);
        obs_set_output_source(0, transition);
        const obs_testing::TexturePair pictures = obs_testing::TexturesHandedToTransitions(a, b, size.cx, size.cy);
        ASSERT_EQ(pictures.a.width, size.cx);
        Apply(transition, onCpu);
        obs_testing::ShowTransitionAt(transition, a, b, 0.3f);
        const RgbaImage target = obs_testing::RenderToImage(transition, size.cx, size.cy);
        EXPECT_EQ(Compare(target, ModuleFrame(pictures, 0.3f, onCpu), true).values, 0u);
        obs_set_output_source(0, nullptr);
        obs_source_release(a);
        obs_source_release(b);
    }
    obs_source_release(transition);
}

// How much the module darkens each pixel (top line first) of a frame.
std::vector<uint8_t> DarkeningOf(uint32_t cx, uint32_t cy, const Settings& s, float t) {
    const auto w = static_cast<int32_t>(cx), h = static_cast<int32_t>(cy);
    std::vector<quadroll::TableLine> table(static_cast<size_t>(quadroll::LineTableCapacity(w, h)));
    const quadroll::FrameLines f = quadroll::PlanFrameLines(
        w, h, s.vertical ? quadroll::RollStyle::kVertical : quadroll::RollStyle::kHorizontal, s.reverse, t,
        table.data());
    std::vector<uint8_t> darken(size_t{cx} * cy, 0);
    if (!f.rolling) return darken;
    const quadroll::AreaRect& q = f.quarter;
    for (int32_t row = q.row; row < q.row + q.height; ++row) {
        for (int32_t x = q.column; x < q.column + q.width; ++x) {
            const int32_t line = f.linesAreColumns ? x - q.column : row - q.row;
            darken[size_t(h - 1 - row) * cx + x] = table[line].darken;
        }
    }
    return darken;
}

// A 10-bit PQ canvas: scenes render in 16-bit float, which the CPU path
// cannot take, so both settings draw on the GPU, mirrored and with alpha
// kept too. The gathers move the children's values as they are, and the
// darkening is subtracted in linear light. Turned back into sRGB bytes,
// every pixel the module's composition does not darken is its within 2; a
// darkened one is darker than its source and never brighter; no value lies
// outside 0 .. 1, alpha is 1 (the scenes are opaque).
TEST(ObsTransition, HdrCanvasDrawsTheRoll) {
    const uint32_t cx = 640, cy = 360;
    Canvas canvas(cx, cy, true);
    ASSERT_TRUE(canvas.ok());
    const obs_testing::TexturePair pictures{frei0r_testing::MakePicture(0, cx, cy),
                                            frei0r_testing::MakePicture(1, cx, cy)};
    for (bool onCpu : {false, true}) {
        for (bool vertical : {false, true}) {
            for (float t : {0.0f, 0.3f, 0.62f}) {
                for (int mirror : {0, 3}) {
                    const Settings s{vertical, false, onCpu, mirror, "linear", mirror != 0};
                    const std::vector<float> linear = canvas.FloatTarget(t, s);
                    ASSERT_EQ(linear.size(), size_t{cx} * cy * 4);
                    // Colours only: alpha is checked to stay 1.
                    Settings colours = s;
                    colours.keepAlpha = false;
                    const RgbaImage expected = Composition(pictures, t, colours);
                    // The composition's darkening: the plain frame's at the
                    // mirrored place.
                    const std::vector<uint8_t> plain = DarkeningOf(cx, cy, s, t);
                    std::vector<uint8_t> darken(plain.size());
                    for (uint32_t y = 0; y < cy; ++y)
                        for (uint32_t x = 0; x < cx; ++x)
                            darken[size_t{y} * cx + x] =
                                plain[size_t{mirror ? cy - 1 - y : y} * cx + (mirror ? cx - 1 - x : x)];
                    size_t odd = 0, off = 0, brighter = 0, darkened = 0;
                    for (size_t i = 0; i < linear.size(); ++i) {
                        const float v = linear[i];
                        if (!std::isfinite(v) || v < -1e-3f || v > 1.001f) ++odd;
                        if (i % 4 == 3) {
                            if (std::fabs(v - 1.0f) > 1e-3f) ++odd;
                            continue;
                        }
                        const double c = v <= 0.0031308f ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
                        const int byte = static_cast<int>(std::lround(std::fmin(std::fmax(c, 0.0), 1.0) * 255));
                        const int d = darken[i / 4], module = expected.Bytes()[i];
                        if (d == 0) {
                            if (std::abs(byte - module) > 2) ++off;
                        } else {
                            ++darkened;
                            // The source byte the module darkened (unknown
                            // where the module floored it at 0).
                            if (module > 0 && byte > module + d + 1) ++brighter;
                        }
                    }
                    std::printf("HDR canvas, %s, t=%g%s%s: %zu darkened colour values, %zu others off by more than 2, "
                                "%zu brighter than their source\n",
                                vertical ? "vertical" : "horizontal", t, mirror ? ", mirrored both ways, alpha kept" : "",
                                onCpu ? " (CPU path asked)" : "", darkened, off, brighter);
                    EXPECT_EQ(odd, 0u);
                    EXPECT_EQ(off, 0u) << "t=" << t << " mirror " << mirror;
                    EXPECT_EQ(brighter, 0u) << "t=" << t << " mirror " << mirror;
                }
            }
        }
    }
}

}  // namespace
