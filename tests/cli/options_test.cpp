// quadroll render's composing options end to end, each against what it is
// defined as, with the module called directly:
//   --mirror M     the mirror (inside --rect) of the module's frame of the
//                  mirrored pictures;
//   --easing E     frame i of n is the module's frame at e(i / (n - 1));
//   --fit contain  the picture padded into the frame, then the module;
//   --alpha        each pixel's alpha is that of the source pixel shown,
//                  found by handing the module position-coded pictures.
// Without the options, pictures with alpha give today's opaque frames.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/module_frame.h"

namespace fs = std::filesystem;
using cli_testing::FreshTestFolder;
using cli_testing::RunQuadroll;
using cli_testing::RunResult;

namespace {

// Top-down packed pixels, as picture files hold them: 3 or 4 bytes each.
struct Picture {
    // The pixel vector holds width * height * channels bytes, row after row with no padding
    // between rows. The accessors and the PNG writer's stride rely on exactly that size.
    int width = 0, height = 0, channels = 3;
    std::vector<uint8_t> pixels;
    // Pixel (2, 1) of a picture 13 wide with 3 channels starts at byte (1 * 13 + 2) * 3 = 45.
    // Coordinates are not checked, so x equal to the width lands on the next row's first pixel.
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
    // Equality takes in the size and the channel count as well as the bytes, so a 3-channel frame
    // never equals a 4-channel one even where their colours agree.
    bool operator==(const Picture&) const = default;
};

// The same arguments give the same bytes on every run, so a failure can be repeated. Different
// seeds keep FROM and TO apart, and a pixel taken from the wrong picture or place then almost
// surely shows in an exact comparison.
Picture Noise(int width, int height, int channels, uint32_t seed) {
    Picture p{width, height, channels, std::vector<uint8_t>(static_cast<size_t>(width) * height * channels)};
    uint32_t state = 2463534242u + seed;
    for (uint8_t& b : p.pixels) {
        // An xorshift step turns a nonzero state into another nonzero state, while zero would stay
        // zero for good. The start value plus the small seeds used here is never zero.
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        b = static_cast<uint8_t>(state >> 24);
    }
    return p;
}

Picture Colour(const Picture& p) {  // the first three bytes of each pixel
    Picture c{p.width, p.height, 3, {}};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) c.pixels.insert(c.pixels.end(), p.At(x, y), p.At(x, y) + 3);
    return c;
}

// The top-left corner and size in pixels, counted from the top of the picture. It must lie wholly
// inside the picture, because the mirroring below indexes with it unchecked.
struct Rect {
    int x, y, w, h;
};

// The module's frame, as the editor asks for it; outside the rectangle FROM.
Picture Module(const Picture& from, const Picture& to, bool vertical, bool reverse, float progress, Rect r) {
    // The layout takes its size from FROM alone, so TO must have the same width and height. Both
    // are cut to three bytes per pixel first, which lets pictures with alpha be passed in
    // directly.
    const testing_support::TopDownLayout layout{from.width, from.height, 3, true};
    return Picture{from.width, from.height, 3,
                   testing_support::ModuleFrame(Colour(from).pixels, Colour(to).pixels, layout, progress,
                                                vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                                                reverse ? EFFECT_OPTION_REVERSE : 0, {r.x, r.y, r.w, r.h})};
}

// Mirrors only the pixels inside the rectangle and leaves the rest as they were. With the
// rectangle {2, 1, 10, 7} and "horizontal", column 2 takes column 2 + 10 - 1 - 0 = 11. Doing it
// twice restores the picture, so the tests can mirror the inputs and then mirror the result back.
Picture Mirrored(Picture p, const std::string& mirror, Rect r) {
    // Reads come from this untouched copy. Reading from the picture being written would pick up
    // pixels already replaced in the first half of a row or column.
    const Picture original = p;
    // Any other word, such as "none", sets neither flag, and the loops then copy each pixel onto
    // itself.
    const bool columns = mirror == "horizontal" || mirror == "both", rows = mirror == "vertical" || mirror == "both";
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            std::memcpy(p.At(r.x + x, r.y + y),
                        original.At(r.x + (columns ? r.w - 1 - x : x), r.y + (rows ? r.h - 1 - y : y)),
                        static_cast<size_t>(p.channels));
    return p;
}

// Each test works in its own folder, which is also the folder the program runs in, so the plain
// file names passed as arguments and the paths under dir_ mean the same files.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestFolder("quadroll-options"); }
    void TearDown() override { fs::remove_all(dir_); }

    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    void Write(const Picture& p, const std::string& name) {
        ASSERT_NE(stbi_write_png((dir_ / name).c_str(), p.width, p.height, p.channels, p.pixels.data(),
                                 p.width * p.channels),
                  0);
    }
    // The file's pixels, with the channel count the file has (3 or 4).
    Picture Read(const std::string& name) {
        // An unreadable file gives back this empty 0 x 0 picture, which compares unequal to any
        // real frame but has no pixels to index.
        Picture p;
        int inFile = 0;
        if (!stbi_info((dir_ / name).c_str(), &p.width, &p.height, &inFile)) {
            ADD_FAILURE() << name << " does not decode";
            return p;
        }
        // The header is read first so that an alpha channel in the file survives and its absence
        // shows. Anything but four channels is loaded as three, which lets callers tell opaque
        // output from output with alpha.
        p.channels = inFile == 4 ? 4 : 3;
        uint8_t* data = stbi_load((dir_ / name).c_str(), &p.width, &p.height, &inFile, p.channels);
        // The decoder owns its buffer, so the pixels are copied out before it is freed. The size
        // follows the channel count asked for, not the one stored in the file.
        p.pixels.assign(data, data + static_cast<size_t>(p.width) * p.height * p.channels);
        stbi_image_free(data);
        return p;
    }
    // Every call writes the same frame.png, so the result is read into memory before the next call
    // replaces it. The exit code is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    Picture Render(std::vector<std::string> options, const std::string& from = "from.png",
                   const std::string& to = "to.png") {
        std::vector<std::string> args = {"render", from, to, "-o", "frame.png"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult r = RunQuadroll(args, dir_);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return Read("frame.png");
    }

    fs::path dir_;
};

// The rectangle inside the 15 x 11 picture leaves 2 columns on its left and 3 on its right, 1 row
// above and 3 below. With such uneven margins, mirroring about the picture's centre instead of the
// rectangle's gives a different frame.
struct Shape {
    int width, height;
    Rect rect;
};
// Odd and even sizes, whole pictures and a rectangle inside one.
const Shape kShapes[] = {{13, 9, {0, 0, 13, 9}}, {12, 8, {0, 0, 12, 8}}, {15, 11, {2, 1, 10, 7}}};

// Only what differs from the plain case is spelled out, so the whole-picture shapes also test the
// program without --rect. Comparing sizes is enough, since a rectangle as large as its picture can
// only start at 0,0. The inner shape gives "--rect 2,1,10,7".
std::vector<std::string> RollArgs(bool vertical, bool reverse, const Shape& s) {
    std::vector<std::string> args;
    if (vertical) args.insert(args.end(), {"--style", "vertical"});
    if (reverse) args.push_back("--reverse");
    if (s.rect.w != s.width || s.rect.h != s.height)
        args.insert(args.end(), {"--rect", std::to_string(s.rect.x) + "," + std::to_string(s.rect.y) + "," +
                                               std::to_string(s.rect.w) + "," + std::to_string(s.rect.h)});
    return args;
}

TEST_F(OptionsTest, MirrorIsTheMirroredModuleFrameOfMirroredPictures) {
    // Each mirror word is paired with both roll directions or both senses across the rows, at
    // positions from early to late in the roll.
    const struct {
        const char* mirror;
        bool vertical, reverse;
        float at;
    } cases[] = {{"horizontal", false, false, 0.1f}, {"horizontal", true, true, 0.6f}, {"vertical", false, true, 0.3f},
                 {"vertical", true, false, 0.85f},   {"both", false, false, 0.45f},    {"both", true, true, 0.7f}};
    for (const Shape& s : kShapes) {
        const Picture from = Noise(s.width, s.height, 3, 1), to = Noise(s.width, s.height, 3, 2);
        Write(from, "from.png");
        Write(to, "to.png");
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height << " " << c.mirror << " at " << c.at);
            std::vector<std::string> args = RollArgs(c.vertical, c.reverse, s);
            args.insert(args.end(), {"--mirror", c.mirror, "--at", std::to_string(c.at)});
            // The program receives the position as text with six decimals, so the expected frame
            // uses the number parsed back from that text. The frames are compared byte for byte,
            // and even a last-bit difference in the position could change one.
            const float at = std::stof(std::to_string(c.at));
            const Picture want = Mirrored(
                Module(Mirrored(from, c.mirror, s.rect), Mirrored(to, c.mirror, s.rect), c.vertical, c.reverse, at, s.rect),
                c.mirror, s.rect);
            EXPECT_TRUE(Render(args) == want);
        }
    }
}

TEST_F(OptionsTest, EasedFramesAreTheModuleAtTheEasedPosition) {
    // The curves are written out here independently of the program. At t = 0.25 they give 0.0625,
    // 0.4375 and 0.15625, far enough apart to tell one from another.
    const struct {
        const char* easing;
        double (*e)(double);
    } curves[] = {{"in", [](double t) { return t * t; }},
                  {"out", [](double t) { return t * (2.0 - t); }},
                  {"in-out", [](double t) { return (t * t) * (3.0 - 2.0 * t); }}};
    const Shape& s = kShapes[0];
    const Picture from = Noise(s.width, s.height, 3, 3), to = Noise(s.width, s.height, 3, 4);
    Write(from, "from.png");
    Write(to, "to.png");
    fs::create_directories(dir_ / "seq");
    constexpr int kFrames = 7;
    for (const auto& c : curves) {
        SCOPED_TRACE(c.easing);
        const RunResult r = RunQuadroll({"render", "from.png", "to.png", "-o", "seq/%02d.png", "--frames",
                                         std::to_string(kFrames), "--easing", c.easing},
                                        dir_);
        // Each curve writes over the same numbered files, so a failed run must end the test here,
        // before frames left by the previous curve are read as its own.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        for (int i = 0; i < kFrames; ++i) {
            // Dividing by a double avoids integer division, which would give 0 for all but the
            // last frame. Frame 3 of 7 sits at 3 / 6 = 0.5, which "in" turns into 0.25. The curve
            // is worked out in double and narrowed to float once, at the end.
            const float p = static_cast<float>(c.e(i / double{kFrames - 1}));
            char name[32];
            std::snprintf(name, sizeof name, "seq/%02d.png", i);
            EXPECT_TRUE(Read(name) == Module(from, to, false, false, p, s.rect)) << "frame " << i;
        }
        // One frame at a position is eased alike.
        EXPECT_TRUE(Render({"--easing", c.easing, "--at", "0.375"}) ==
                    Module(from, to, false, false, static_cast<float>(c.e(0.375)), s.rect));
    }
}

TEST_F(OptionsTest, ContainIsThePaddedPictureThenTheModule) {
    // TO fits inside FROM's size as it is (same height, or same width), so
    // the padded picture is known pixel for pixel.
    const struct {
        int toWidth, toHeight;
        std::vector<std::string> pad;
        uint8_t rgb[3];
    } cases[] = {{5, 9, {}, {0, 0, 0}}, {6, 9, {"--pad-colour", "#20a0ff"}, {0x20, 0xa0, 0xff}},
                 {13, 4, {"--pad-colour", "white"}, {255, 255, 255}}};
    const Picture from = Noise(13, 9, 3, 5);
    Write(from, "from.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.toWidth << "x" << c.toHeight);
        const Picture to = Noise(c.toWidth, c.toHeight, 3, 6);
        Write(to, "to.png");
        Picture padded{13, 9, 3, {}};
        for (int i = 0; i < 13 * 9; ++i) padded.pixels.insert(padded.pixels.end(), c.rgb, c.rgb + 3);
        // An odd remainder puts the extra line on the right or at the bottom. A width of 6 in 13
        // leaves 7, so 3 columns go left and 4 right; a height of 4 in 9 leaves 5, so 2 rows go
        // above and 3 below.
        const int x0 = (13 - c.toWidth) / 2, y0 = (9 - c.toHeight) / 2;
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x) std::memcpy(padded.At(x0 + x, y0 + y), to.At(x, y), 3);
        for (float at : {0.3f, 0.8f}) {
            // The text and the float must name the same position. Comparing floats for equality
            // works here because both sides come from the same literal.
            std::vector<std::string> args = {"--fit", "contain", "--at", at == 0.3f ? "0.3" : "0.8"};
            args.insert(args.end(), c.pad.begin(), c.pad.end());
            EXPECT_TRUE(Render(args) == Module(from, padded, false, false, at, {0, 0, 13, 9}));
        }
        // With --alpha the padding is transparent.
        const Picture kept = Render({"--fit", "contain", "--at", "1", "--alpha"});
        // The next checks read a fourth byte per pixel; with three channels that byte would belong
        // to the following pixel, so the test stops here first.
        ASSERT_EQ(kept.channels, 4);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x) {
                // The bounds include the start and exclude the end: for the 6-wide picture,
                // columns 3 to 8 are inside. TO was written without alpha, so its own pixels must
                // come out as 255.
                const bool inside = x >= x0 && x < x0 + c.toWidth && y >= y0 && y < y0 + c.toHeight;
                EXPECT_EQ(kept.At(x, y)[3], inside ? 255 : 0) << x << "," << y;
            }
    }
}

// Position-coded pictures: the first two bytes hold the column and row (40
// on), the third tells FROM (255) from TO (128); the module darkens all
// three alike by at most 30, so each pixel of its frame names its source.
Picture PositionCoded(int width, int height, uint8_t which) {
    // The offset of 40 leaves room for the darkening: column 0 may fall from 40 to 10 without
    // being clipped at zero, which would lose the position. Columns and rows must stay below 216
    // to fit in a byte.
    Picture p{width, height, 3, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.insert(p.pixels.end(), {static_cast<uint8_t>(40 + x), static_cast<uint8_t>(40 + y), which});
    return p;
}

TEST_F(OptionsTest, KeptAlphaIsTheAlphaOfTheSourcePixelShown) {
    const char* mirrors[] = {"none", "horizontal", "both"};
    for (const Shape& s : kShapes) {
        const Picture from = Noise(s.width, s.height, 4, 7), to = Noise(s.width, s.height, 4, 8);
        Write(from, "from.png");
        Write(to, "to.png");
        // The coded pictures have the same size as the noise ones, so both pass through the same
        // geometry and a pixel of one frame explains the same pixel of the other.
        const Picture codedFrom = PositionCoded(s.width, s.height, 255), codedTo = PositionCoded(s.width, s.height, 128);
        for (const char* mirror : mirrors) {
            for (bool vertical : {false, true}) {
                for (float at : {0.2f, 0.4f, 0.65f, 0.9f}) {
                    SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height << " " << mirror << " vertical "
                                                      << vertical << " at " << at);
                    std::vector<std::string> args = RollArgs(vertical, false, s);
                    args.insert(args.end(), {"--mirror", mirror, "--alpha", "--at", std::to_string(at)});
                    const float p = std::stof(std::to_string(at));
                    // The coded pictures are mirrored before the module just as the real ones are,
                    // so the codes in the result still name columns and rows of the unmirrored
                    // files. The alpha can therefore be looked up in the original pictures.
                    auto composed = [&](const Picture& a, const Picture& b) {
                        return Mirrored(Module(Mirrored(a, mirror, s.rect), Mirrored(b, mirror, s.rect), vertical,
                                               false, p, s.rect),
                                        mirror, s.rect);
                    };
                    const Picture colour = composed(from, to), where = composed(codedFrom, codedTo);
                    Picture want{s.width, s.height, 4, {}};
                    for (int y = 0; y < s.height; ++y) {
                        for (int x = 0; x < s.width; ++x) {
                            const uint8_t* code = where.At(x, y);
                            // After darkening by at most 30, FROM's third byte lies in 225 to 255
                            // and TO's in 98 to 128, so 192 separates them.
                            const bool isFrom = code[2] >= 192;
                            // The third byte's loss is the darkening of all three, and adding it
                            // back recovers the position. A code of {42, 35, 245} is FROM darkened
                            // by 10, so the source is column 42 + 10 - 40 = 12 and row 35 + 10 -
                            // 40 = 5.
                            const int darken = (isFrom ? 255 : 128) - code[2];
                            const int sx = code[0] + darken - 40, sy = code[1] + darken - 40;
                            // A position outside the picture means the code was not decoded
                            // properly, and it must stop the test before it is used as an index.
                            ASSERT_TRUE(sx >= 0 && sx < s.width && sy >= 0 && sy < s.height);
                            want.pixels.insert(want.pixels.end(), colour.At(x, y), colour.At(x, y) + 3);
                            want.pixels.push_back((isFrom ? from : to).At(sx, sy)[3]);
                        }
                    }
                    EXPECT_TRUE(Render(args) == want);
                }
            }
        }
    }
}

// Clips with alpha: .webm (VP9, read back with libvpx, whose decoder keeps
// the alpha) and .mov (ProRes 4444). Lossy, so the alpha of a frame read
// back must lie near that of the same frame as a PNG; the pictures' alpha
// covers 0 .. 255, so a dropped alpha (all 255) is far off.
TEST_F(OptionsTest, ClipsWithAlphaCarryTheFramesAlpha) {
    const Picture from = Noise(32, 24, 4, 11), to = Noise(32, 24, 4, 12);
    Write(from, "from.png");
    Write(to, "to.png");
    const struct {
        const char* output;
        std::vector<std::string> decoder;
        // The limit is set per format, as the two codecs lose different amounts.
        int largest;  // |alpha read back - alpha of the PNG frame|
    } cases[] = {{"clip.webm", {"-c:v", "libvpx-vp9"}, 48}, {"clip.mov", {}, 2}};
    // Five frames run from 0 to 1 in quarters, so the frame with index 2 is at 2 / 4 = 0.5. This
    // PNG is the reference for both clips.
    const Picture png = Render({"--alpha", "--at", std::to_string(2 / 4.0)});
    ASSERT_EQ(png.channels, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        RunResult r = RunQuadroll({"render", "from.png", "to.png", "-o", c.output, "--frames", "5", "--alpha"}, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> ffmpeg = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
        // The decoder choice has to come before -i, since ffmpeg applies options to the file that
        // follows them.
        ffmpeg.insert(ffmpeg.end(), c.decoder.begin(), c.decoder.end());
        // The filter counts frames from 0, so it keeps the one matching the PNG. The backslash
        // stops ffmpeg from taking the comma as the start of another filter.
        ffmpeg.insert(ffmpeg.end(), {"-i", c.output, "-vf", "select=eq(n\\,2)", "-frames:v", "1", "-f", "rawvideo",
                                     "-pix_fmt", "rgba", "frame.rgba"});
        r = cli_testing::RunProgram(ffmpeg, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::ifstream in(dir_ / "frame.rgba", std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::vector<uint8_t> rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Equal sizes, here 32 * 24 * 4 = 3072 bytes, let the loop index both buffers with the
        // same offset.
        ASSERT_EQ(rgba.size(), png.pixels.size());
        int largest = 0;
        // Starting at byte 3 and stepping by 4 visits alpha alone; colour is not compared. The
        // bytes are widened to int so that a difference may be negative before its absolute value
        // is taken.
        for (size_t i = 3; i < rgba.size(); i += 4) largest = std::max(largest, std::abs(int{rgba[i]} - int{png.pixels[i]}));
        EXPECT_LE(largest, c.largest);
    }
}

TEST_F(OptionsTest, WithoutTheOptionsPicturesWithAlphaGiveTodaysOpaqueFrames) {
    const Picture from = Noise(13, 9, 4, 9), to = Noise(13, 9, 4, 10);
    Write(from, "from.png");
    Write(to, "to.png");
    for (const char* at : {"0.15", "0.55"}) {
        // Mirror, easing and fit are given values expected to change nothing, and --alpha is left
        // out, so the frame must equal the module's own at the same position.
        const Picture frame = Render({"--at", at, "--mirror", "none", "--easing", "linear", "--fit", "cover"});
        EXPECT_EQ(frame.channels, 3);
        EXPECT_TRUE(frame == Module(from, to, false, false, std::stof(at), {0, 0, 13, 9}));
    }
}

TEST_F(OptionsTest, RefusalsNameTheOption) {
    Write(Noise(13, 9, 3, 1), "from.png");
    Write(Noise(13, 9, 3, 2), "to.png");
    // Each row is refused for one reason, and the text looked for is part of the error output. The
    // sheet row shows that a name ending in .png is not enough for --alpha to be accepted.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"-o", "clip.mp4", "--alpha"}, "--alpha: only PNG outputs"},
        {{"-o", "clip.gif", "--alpha"}, "--alpha: only PNG outputs"},
        {{"-o", "s.sheet.png", "--alpha"}, "--alpha: only PNG outputs"},
        {{"-o", "f.png", "--at", "0.5", "--pad-colour", "#000000"}, "--pad-colour: only --fit contain pads"},
        {{"-o", "f.png", "--at", "0.5", "--fit", "contain", "--pad-colour", "#12345"}, "colour #12345 is not"},
        {{"-o", "f.png", "--at", "0.5", "--mirror", "diagonal"}, "--mirror"},
        {{"-o", "f.png", "--at", "0.5", "--easing", "ease-in"}, "--easing"},
        {{"-o", "f.png", "--at", "0.5", "--fit", "stretch"}, "--fit"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"render", "from.png", "to.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuadroll(args, dir_);
        // EXPECT lets the remaining rows run after one fails, with the failing row named by its
        // expected text.
        EXPECT_EQ(r.exit_code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The folder is shared by all rows, so an output left by an earlier row would fail the
        // later ones too.
        EXPECT_FALSE(fs::exists(dir_ / "f.png") || fs::exists(dir_ / "clip.mp4") || fs::exists(dir_ / "s.sheet.png"));
    }
}

}  // namespace
