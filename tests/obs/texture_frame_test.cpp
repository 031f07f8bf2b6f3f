// The frame as the effect gathers it from TexturePlanner's boxes and line
// table texels, emulated here texel for texel on top-down RGBA pictures,
// against the module's frame (quadroll.so on the 3-byte bottom-up
// pictures), and with options against the CPU path's frame (cpu_frame.h,
// render/'s compositions): whole transitions on odd and even sizes, both
// styles, both directions. No display needed; the OBS tests repeat this on
// the GPU.
#include <gtest/gtest.h>

#include <cstring>

#include "adapters/obs/cpu_frame.h"
#include "adapters/obs/texture_frame.h"
#include "host/quadroll_plugin.h"
#include "tests/frei0r/module_reference.h"
#include "tests/frei0r/rgba_image.h"

namespace {

using frei0r_testing::RgbaImage;

struct Shape {
    uint32_t w, h;
};
// The long shapes matter for the line table: a column up to 1278 or a row up to 718 does not fit
// in one byte, so both bytes of a table line number come into play.
constexpr Shape kShapes[] = {{1, 1}, {2, 3}, {5, 3}, {9, 7}, {33, 20}, {160, 90}, {1279, 5}, {3, 719}};
using quadroll_obs::PixelBox;

// Half-open test: x1 and y1 lie just outside, so a box with x0 == x1 or y0 == y1 holds no pixel.
bool Inside(const PixelBox& box, uint32_t x, uint32_t y) {
    return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
}

// What PSRoll in four_piece_roll.effect computes for every pixel.
RgbaImage Gather(quadroll_obs::TexturePlanner& planner, const RgbaImage& a, const RgbaImage& b, bool vertical,
                 bool reverse, float t, const quadroll::RgbaOptions& options = {}) {
    // Plan has to come before TableBytes, which takes no arguments and so can only give the table
    // the planner holds for the frame planned last.
    const quadroll_obs::TextureFrame f = planner.Plan(a.width, a.height, vertical, reverse, t, options);
    const uint8_t* table = planner.TableBytes();
    RgbaImage out(a.width, a.height);
    for (uint32_t y = 0; y < a.height; ++y) {
        for (uint32_t x = 0; x < a.width; ++x) {
            uint32_t sx = x, sy = y;
            // A pixel in none of the boxes keeps these defaults: the base picture at its own
            // position, not darkened.
            bool useB = f.baseIsB;
            int darken = 0;
            // The quarter is tested before the areas, so where they overlap the roll wins. When
            // nothing is rolling, its box and the table are ignored.
            if (f.rolling && Inside(f.quarter, x, y)) {
                // The table has one 4-byte texel for each line of the quarter, counted from the
                // quarter's own edge. Inside has already ruled out a coordinate below that edge,
                // so the unsigned subtraction cannot wrap.
                const auto i = static_cast<size_t>(f.linesAreColumns ? x - f.quarter.x0 : y - f.quarter.y0);
                EXPECT_LT(i, static_cast<size_t>(f.lineCount));
                const uint8_t* e = table + 4 * i;
                // Low byte first: bytes 44 and 1 give 44 + 256 = 300. The result is a line of the
                // whole picture, not an offset into the quarter, and replaces only one coordinate;
                // the other stays the pixel's own.
                const uint32_t line = e[0] + 256u * e[1];
                darken = e[2];
                useB = e[3] > 127;
                (f.linesAreColumns ? sx : sy) = line;
            } else if (Inside(f.areas[0], x, y) || Inside(f.areas[1], x, y)) {
                useB = f.revealedIsB;
            }
            const RgbaImage& source = useB ? b : a;
            for (int c = 0; c < 3; ++c) {
                // Widened to int so that darkening stops at black instead of wrapping: with darken
                // 30, 200 becomes 170 and 20 becomes 0.
                const int v = source.At(sx, sy, c);
                out.At(x, y, c) = static_cast<uint8_t>(v > darken ? v - darken : 0);
            }
            // Kept alpha comes from the same source pixel as the colour and is never darkened.
            out.At(x, y, 3) = f.keepAlpha ? source.At(sx, sy, 3) : 0xFF;
        }
    }
    return out;
}

TEST(TextureFrame, GatheredFramesAreTheModulesFrames) {
        // One planner serves all sizes and directions, so anything left over from an earlier frame
        // would show up as a difference.
        quadroll_obs::TexturePlanner planner;
    int frames = 0;
    for (const Shape& s : kShapes) {
        const RgbaImage a = frei0r_testing::MakePicture(0, s.w, s.h), b = frei0r_testing::MakePicture(1, s.w, s.h);
        for (bool vertical : {false, true}) {
            for (bool reverse : {false, true}) {
                for (int f = 0; f <= 40; ++f) {
                    // Steps of 1/40, with both ends exact: f = 0 gives 0 and f = 40 gives 1.
                    const float t = static_cast<float>(f) / 40.0f;
                    const RgbaImage expected = frei0r_testing::RenderThroughModule(
                        a, b, t, vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                        reverse ? EFFECT_OPTION_REVERSE : 0);
                    const RgbaImage gathered = Gather(planner, a, b, vertical, reverse, t);
                    ASSERT_EQ(std::memcmp(gathered.Bytes(), expected.Bytes(), expected.pixels.size() * 4), 0)
                        << s.w << "x" << s.h << (vertical ? " vertical" : " horizontal") << (reverse ? " reversed" : "")
                        << " t=" << t;
                    ++frames;
                }
            }
        }
    }
    // A full run counts 8 shapes * 2 styles * 2 directions * 41 steps = 1312 frames.
    RecordProperty("frames", frames);
}

// Every mirror, alpha kept or not, on pictures with noisy alpha: the
// gathered frame is the CPU path's, all four bytes.
TEST(TextureFrame, GatheredOptionsAreTheCpuPathsFrames) {
    quadroll_obs::TexturePlanner planner;
    quadroll_obs::CpuFrame cpu;
    int frames = 0;
    for (const Shape& s : kShapes) {
        // Alpha has to vary from pixel to pixel here; with opaque inputs, keeping alpha and
        // writing 0xFF would look the same.
        RgbaImage a = frei0r_testing::MakePicture(0, s.w, s.h, true), b = frei0r_testing::MakePicture(1, s.w, s.h, true);
        // Rows are packed, so one stride fits both inputs and the output: 5116 bytes at width
        // 1279.
        const ptrdiff_t stride = ptrdiff_t{4} * s.w;
        for (quadroll::Mirror mirror : {quadroll::Mirror::kNone, quadroll::Mirror::kHorizontal,
                                        quadroll::Mirror::kVertical, quadroll::Mirror::kBoth}) {
            for (bool keepAlpha : {false, true}) {
                const quadroll::RgbaOptions options{mirror, keepAlpha};
                for (bool vertical : {false, true}) {
                    for (bool reverse : {false, true}) {
                        for (int f = 0; f <= 20; ++f) {
                            const float t = static_cast<float>(f) / 20.0f;
                            RgbaImage expected(s.w, s.h);
                            cpu.Draw({a.Bytes(), stride}, {b.Bytes(), stride}, {expected.Bytes(), stride},
                                     static_cast<int32_t>(s.w), static_cast<int32_t>(s.h), vertical, reverse, t,
                                     options);
                            const RgbaImage gathered = Gather(planner, a, b, vertical, reverse, t, options);
                            ASSERT_EQ(std::memcmp(gathered.Bytes(), expected.Bytes(), expected.pixels.size() * 4), 0)
                                << s.w << "x" << s.h << " mirror " << quadroll::MirrorName(mirror)
                                << (keepAlpha ? ", alpha kept" : "") << (vertical ? ", vertical" : ", horizontal")
                                << (reverse ? " reversed" : "") << " t=" << t;
                            ++frames;
                        }
                    }
                }
            }
        }
    }
    RecordProperty("frames", frames);
}

}  // namespace
