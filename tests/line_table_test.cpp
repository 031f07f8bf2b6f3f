// The frame drawn from PlanFrameLines' areas and line table, pixel by pixel
// the way a shader gathers it, against the literal renderer: random
// requests with padded pictures, whole transitions on odd and even sizes
// (every phase, both styles, both directions), the special progress
// patterns and the sizes OBS canvases have. 0 differing bytes, nothing
// written outside the rectangle.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "host/picture_layout.h"
#include "render/line_table.h"
#include "tests/support/literal_compare.h"
#include "tests/support/random_placement.h"
#include "tests/support/special_progress.h"

namespace {

using quadroll::AreaRect;
using quadroll::FramePicture;
using quadroll::TableLine;

// Both ranges are half-open, so an area of zero width or height holds no pixel. With column 2 and
// width 3, x = 2, 3 and 4 lie inside and 5 does not.
bool InArea(const AreaRect& a, int32_t x, int32_t y) {
    return x >= a.column && x < a.column + a.width && y >= a.row && y < a.row + a.height;
}

// A drawer shaped like the module's export: every output pixel fetched on
// its own from the table's decision, as the OBS effect does.
int32_t GatherFromTable(int32_t enable, const EffRequest* request) {
    quadroll::Frame frame{};
    // The enable test comes first, so a disabled call returns before the request is dereferenced.
    if (enable == 0 || !quadroll::ResolveFrame(*request, &frame)) return 1;
    const int32_t w = frame.rectWidth, h = frame.rectHeight;
    // PlanFrameLines writes through a bare pointer, so the table has to have its full capacity
    // before the call.
    std::vector<TableLine> table(static_cast<size_t>(quadroll::LineTableCapacity(w, h)));
    const quadroll::FrameLines lines = quadroll::PlanFrameLines(w, h, frame.style, frame.reverse,
                                                                request->progress, table.data());
    // Both origins already point at the rectangle's first pixel, so x and y count from the
    // rectangle's corner and not from the picture's.
    auto picture = [&](FramePicture p) { return p == FramePicture::kFrom ? frame.fromOrigin : frame.toOrigin; };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* source = picture(lines.base) + ptrdiff_t{y} * frame.stride + 3 * x;
            int darken = 0;
            // The quarter takes precedence: the revealed areas are looked at only for pixels
            // outside it, and a pixel in neither keeps the base picture at its own place.
            if (lines.rolling && InArea(lines.quarter, x, y)) {
                const AreaRect& q = lines.quarter;
                // Table index and sourceLine both count from the quarter's edge, and only one axis
                // is remapped. With columns and q.column = 6, x = 8 reads table[2]; a sourceLine
                // of 5 there fetches column 11 of the same row.
                const TableLine& entry = table[lines.linesAreColumns ? x - q.column : y - q.row];
                const int32_t sx = lines.linesAreColumns ? q.column + entry.sourceLine : x;
                const int32_t sy = lines.linesAreColumns ? y : q.row + entry.sourceLine;
                source = picture(entry.picture) + ptrdiff_t{sy} * frame.stride + 3 * sx;
                darken = entry.darken;
            } else {
                // The loop needs no break: whichever area matches, the source is the same pixel of
                // the revealed picture, so overlapping areas change nothing.
                for (int32_t i = 0; i < lines.revealedAreaCount; ++i) {
                    if (InArea(lines.revealedAreas[i], x, y)) {
                        source = picture(lines.revealed) + ptrdiff_t{y} * frame.stride + 3 * x;
                    }
                }
            }
            uint8_t* out = frame.outOrigin + ptrdiff_t{y} * frame.stride + 3 * x;
            // The subtraction stops at 0. A source byte of 20 darkened by 30 gives 0; cast without
            // the comparison, -10 would wrap to 246.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(source[c] > darken ? source[c] - darken : 0);
        }
    }
    return 1;
}

testing::AssertionResult SameAsLiteral(const testing_support::Placed& at, uint32_t flags, uint8_t options,
                                       float progress, uint32_t seed) {
    return testing_support::SameAsLiteral(GatherFromTable, at, flags, options, progress, seed);
}

TEST(LineTable, RandomRequestsMatchLiteralRenderer) {
    // The fixed seed makes a reported case number repeatable. Adding or removing a draw from rng
    // in the loop shifts every later case.
    std::mt19937 rng(20261225);
    for (int i = 0; i < 1500; ++i) {
        const auto [width, rows, x, y, w, h] = testing_support::RandomPlacement(rng, i % 10 == 0 ? 200 : 40, i % 3 == 0);
        const uint32_t flags = i % 2 == 0 ? EFFECT_FLAG_HORIZONTAL : EFFECT_FLAG_VERTICAL;
        // The modulus is 1000001, so both ends, 0.0 and 1.0, can come up.
        float progress = static_cast<float>(rng() % 1000001) / 1000000.0f;
        if (i % 4 == 0) {
            progress = std::bit_cast<float>(
                testing_support::kSpecialProgress[rng() % std::size(testing_support::kSpecialProgress)].bits);
        }
        // Every seventh case clears the style bits, which covers requests that ask for no roll
        // style.
        ASSERT_TRUE(SameAsLiteral({width, rows, x, y, w, h}, i % 7 == 6 ? 0u : flags,
                                  static_cast<uint8_t>(rng() % 2), progress, static_cast<uint32_t>(i)))
            << "case " << i;
    }
}

TEST(LineTable, WholeTransitionsAndCanvasSizes) {
    struct Shape {
        int32_t w, h, frames;
    } shapes[] = {{1, 1, 40}, {2, 3, 40}, {5, 3, 40}, {9, 7, 99}, {16, 12, 99}, {64, 63, 99},
                  {1280, 8, 24}, {9, 720, 24}, {1279, 5, 24}, {3, 719, 24}};
    for (const Shape& s : shapes) {
        for (uint32_t flags : {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL}) {
            for (uint8_t options : {uint8_t{0}, uint8_t{1}}) {
                // The bound is inclusive, so each transition is drawn at exactly 0 and exactly 1
                // as well; 40 frames give 41 progress values.
                for (int f = 0; f <= s.frames; ++f) {
                    const float progress = static_cast<float>(f) / static_cast<float>(s.frames);
                    // The rectangle sits at (2, 1) in a picture 3 wider and 2 taller, which leaves
                    // two columns on its left, one on its right and a row above and below, where a
                    // stray write would land.
                    ASSERT_TRUE(SameAsLiteral({s.w + 3, s.h + 2, 2, 1, s.w, s.h}, flags, options, progress,
                                              static_cast<uint32_t>(f)))
                        << s.w << "x" << s.h << " frame " << f;
                }
            }
        }
    }
}

// The table never asks for more entries than LineTableCapacity, and every
// source line lies inside the quarter.
TEST(LineTable, EntriesStayInsideTheQuarter) {
    for (int32_t w : {1, 2, 7, 1280, 1279, 3840}) {
        for (int32_t h : {1, 4, 719, 2160}) {
            // The one entry beyond the capacity is a guard: its darken of 0xEE must survive each
            // plan. The -1 source lines make an entry the first plan counts but does not fill fail
            // the range check below.
            std::vector<TableLine> table(static_cast<size_t>(quadroll::LineTableCapacity(w, h)) + 1,
                                         TableLine{FramePicture::kFrom, 0xEE, -1});
            for (auto style : {quadroll::RollStyle::kHorizontal, quadroll::RollStyle::kVertical}) {
                // All values lie strictly between 0 and 1, the last being the largest float below
                // 1, so the plan has to report a roll for each.
                for (float progress : {1e-7f, 0.1f, 0.25f, 0.3f, 0.5f, 0.62f, 0.75f, 0.99999994f}) {
                    const auto lines = quadroll::PlanFrameLines(w, h, style, false, progress, table.data());
                    ASSERT_TRUE(lines.rolling);
                    ASSERT_LE(lines.lineCount, quadroll::LineTableCapacity(w, h));
                    EXPECT_EQ(table.back().darken, 0xEE);
                    for (int32_t i = 0; i < lines.lineCount; ++i) {
                        EXPECT_GE(table[i].sourceLine, 0);
                        EXPECT_LT(table[i].sourceLine, lines.lineCount);
                        EXPECT_LE(table[i].darken, 30);
                    }
                }
            }
        }
    }
}

}  // namespace
