// The options composed around the roll on 4-byte frames (render/rgba_options.h),
// each against the composition it is defined as, on every kernel set:
//   mirror: mirror both inputs' rectangles, draw the plain frame on them,
//           mirror that frame back into the rectangle;
//   alpha:  each output pixel's alpha is the input alpha of the pixel whose
//           colour it shows, that pixel found by drawing position-coded
//           pictures through the same composition;
//   neither option: RenderRgbaFrame's bytes.
// Frames of odd and even sizes, rectangles inside larger pictures, both row
// orders, padded rows; nothing outside the rectangle may change.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "render/rgba_options.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/noise.h"

namespace {

using quadroll::Mirror;
using quadroll::RollStyle;

// One 4-byte picture in its own buffer, rows `step` apart from row 0 at `row0`.
struct Picture {
    int32_t width = 0, rows = 0;
    ptrdiff_t step = 0;
    std::vector<uint8_t> bytes;
    size_t row0 = 0;

    Picture(int32_t w, int32_t r, bool topDown, int32_t pad) : width(w), rows(r) {
        const ptrdiff_t rowBytes = ptrdiff_t{4} * (w + pad);
        bytes.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(r), 0);
        step = topDown ? -rowBytes : rowBytes;
        row0 = topDown ? static_cast<size_t>(rowBytes) * static_cast<size_t>(r - 1) : 0;
    }
    uint8_t* At(int32_t x, int32_t row) { return bytes.data() + row0 + ptrdiff_t{row} * step + ptrdiff_t{x} * 4; }
    const uint8_t* At(int32_t x, int32_t row) const {
        return bytes.data() + row0 + ptrdiff_t{row} * step + ptrdiff_t{x} * 4;
    }
    uint8_t* Row0() { return bytes.data() + row0; }
};

void Fill(Picture& p, std::mt19937& random) { testing_support::FillNoise(p.bytes, random()); }

struct Shape {
    int32_t width, rows;  // the pictures
    int32_t x, y, w, h;   // the rectangle, buffer columns and rows
    bool topDown;
    int32_t pad;          // pixels after every row
};

// Odd and even rectangles, whole pictures and parts of them, both orders.
const Shape kShapes[] = {
    {8, 6, 0, 0, 8, 6, true, 0},     {7, 5, 0, 0, 7, 5, false, 0},   {37, 23, 3, 2, 31, 19, true, 3},
    {64, 48, 0, 0, 64, 48, false, 1}, {101, 80, 10, 7, 90, 71, true, 0}, {3, 9, 1, 1, 2, 8, false, 0},
    {1, 1, 0, 0, 1, 1, true, 0},
};

const float kProgress[] = {0.0f, 0.07f, 0.2f, 0.25f, 0.31f, 0.5f, 0.62f, 0.75f, 0.9f, 0.999f, 1.0f};

quadroll::RgbaFrame FrameOf(Picture& out, Picture& from, Picture& to, const Shape& s, RollStyle style,
                            bool reverse) {
    return quadroll::RgbaFrame{out.Row0(), from.Row0(), to.Row0(), out.step, s.x, s.y, s.w, s.h, style, reverse};
}

// The rectangle of `p`, mirrored as `mirror` says, as a packed bottom-up picture.
Picture MirroredRect(const Picture& p, const Shape& s, Mirror mirror) {
    Picture r(s.w, s.h, false, 0);
    for (int32_t row = 0; row < s.h; ++row) {
        for (int32_t x = 0; x < s.w; ++x) {
            const int32_t srcX = quadroll::MirrorsColumns(mirror) ? s.w - 1 - x : x;
            const int32_t srcRow = quadroll::MirrorsRows(mirror) ? s.h - 1 - row : row;
            std::memcpy(r.At(x, row), p.At(s.x + srcX, s.y + srcRow), 4);
        }
    }
    return r;
}

// mirror -> plain frame -> mirror, written into a copy of `out`.
Picture LiteralComposition(const Picture& out, const Picture& from, const Picture& to, const Shape& s,
                           RollStyle style, bool reverse, Mirror mirror, float progress) {
    Picture mf = MirroredRect(from, s, mirror), mt = MirroredRect(to, s, mirror);
    Picture m(s.w, s.h, false, 0);
    quadroll::RenderRgbaFrame(
        quadroll::RgbaFrame{m.Row0(), mf.Row0(), mt.Row0(), m.step, 0, 0, s.w, s.h, style, reverse}, progress);
    Picture expected = out;
    const Shape whole{s.w, s.h, 0, 0, s.w, s.h, false, 0};
    Picture back = MirroredRect(m, whole, mirror);
    for (int32_t row = 0; row < s.h; ++row)
        for (int32_t x = 0; x < s.w; ++x) std::memcpy(expected.At(s.x + x, s.y + row), back.At(x, row), 4);
    return expected;
}

size_t Differing(const Picture& a, const Picture& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) n += a.bytes[i] != b.bytes[i];
    return n;
}

using OptionsOnKernelSet = testing_support::PerKernelSet;

TEST_P(OptionsOnKernelSet, MirroredFramesAreTheMirroredPlainFrames) {
    std::mt19937 random(31);
    size_t differing = 0;
    int frames = 0;
    for (const Shape& s : kShapes) {
        Picture from(s.width, s.rows, s.topDown, s.pad), to = from, out = from;
        Fill(from, random);
        Fill(to, random);
        for (Mirror mirror : {Mirror::kNone, Mirror::kHorizontal, Mirror::kVertical, Mirror::kBoth}) {
            for (RollStyle style : {RollStyle::kHorizontal, RollStyle::kVertical}) {
                for (bool reverse : {false, true}) {
                    for (float p : kProgress) {
                        Fill(out, random);
                        const Picture expected = LiteralComposition(out, from, to, s, style, reverse, mirror, p);
                        quadroll::RenderRgbaFrameWith(FrameOf(out, from, to, s, style, reverse), p, {mirror, false});
                        const size_t wrong = Differing(out, expected);
                        EXPECT_EQ(wrong, 0u) << s.width << "x" << s.rows << " rect " << s.w << "x" << s.h
                                             << " mirror " << quadroll::MirrorName(mirror) << " progress " << p;
                        differing += wrong;
                        ++frames;
                    }
                }
            }
        }
    }
    std::printf("%s kernels: %d mirrored frames, %zu differing bytes\n", Set().name, frames, differing);
}

// Position-coded inputs: a pixel's first two bytes hold its rectangle
// column and row (40 on), the third tells the pictures apart (255 for FROM,
// 128 for TO). The roll darkens all three alike by at most 30, so each
// drawn pixel tells where it came from.
void CodePositions(Picture& p, const Shape& s, uint8_t which) {
    for (int32_t row = 0; row < s.h; ++row) {
        for (int32_t x = 0; x < s.w; ++x) {
            uint8_t* px = p.At(s.x + x, s.y + row);
            px[0] = static_cast<uint8_t>(40 + x);
            px[1] = static_cast<uint8_t>(40 + row);
            px[2] = which;
            px[3] = 0xFF;
        }
    }
}

TEST_P(OptionsOnKernelSet, KeptAlphaIsTheAlphaOfTheSourcePixelShown) {
    std::mt19937 random(131);
    size_t differing = 0;
    int frames = 0;
    for (const Shape& s : kShapes) {
        ASSERT_LE(s.w, 215);
        ASSERT_LE(s.h, 215);
        Picture from(s.width, s.rows, s.topDown, s.pad), to = from, out = from;
        Fill(from, random);
        Fill(to, random);
        Picture codedFrom = from, codedTo = to;
        CodePositions(codedFrom, s, 255);
        CodePositions(codedTo, s, 128);
        for (Mirror mirror : {Mirror::kNone, Mirror::kHorizontal, Mirror::kVertical, Mirror::kBoth}) {
            for (RollStyle style : {RollStyle::kHorizontal, RollStyle::kVertical}) {
                for (bool reverse : {false, true}) {
                    for (float p : kProgress) {
                        Fill(out, random);
                        Picture expected = LiteralComposition(out, from, to, s, style, reverse, mirror, p);
                        const Picture where =
                            LiteralComposition(out, codedFrom, codedTo, s, style, reverse, mirror, p);
                        for (int32_t row = 0; row < s.h; ++row) {
                            for (int32_t x = 0; x < s.w; ++x) {
                                const uint8_t* code = where.At(s.x + x, s.y + row);
                                const bool isFrom = code[2] >= 192;
                                const int darken = (isFrom ? 255 : 128) - code[2];
                                ASSERT_TRUE(darken >= 0 && darken <= 30);
                                const int srcX = code[0] + darken - 40, srcRow = code[1] + darken - 40;
                                ASSERT_TRUE(srcX >= 0 && srcX < s.w && srcRow >= 0 && srcRow < s.h);
                                const Picture& source = isFrom ? from : to;
                                expected.At(s.x + x, s.y + row)[3] = source.At(s.x + srcX, s.y + srcRow)[3];
                            }
                        }
                        quadroll::RenderRgbaFrameWith(FrameOf(out, from, to, s, style, reverse), p, {mirror, true});
                        const size_t wrong = Differing(out, expected);
                        EXPECT_EQ(wrong, 0u) << s.width << "x" << s.rows << " rect " << s.w << "x" << s.h
                                             << " mirror " << quadroll::MirrorName(mirror) << " progress " << p;
                        differing += wrong;
                        ++frames;
                    }
                }
            }
        }
    }
    std::printf("%s kernels: %d frames with alpha kept, %zu differing bytes\n", Set().name, frames, differing);
}

INSTANTIATE_TEST_SUITE_P(KernelSets, OptionsOnKernelSet, ::testing::ValuesIn(testing_support::KernelSetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
