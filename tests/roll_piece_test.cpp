// The roll of one piece: the line decisions at the edges of the roll, and the
// pixels they produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "render/roll_line.h"
#include "render/roll_piece.h"
#include "tests/reference/literal_renderer.h"
#include "tests/support/noise.h"

namespace {

using quadroll::LineDecision;
using quadroll::Zone;

// Tests also pass -kNaN, which differs only in its sign bit. Both signs must give the same answer,
// all lines flat.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A run of consecutive logical lines that share one decision. For kBack and
// kFront, `source` is the first line's source and `step` how it advances.
struct LineRun {
    // Both ends are inclusive, and last must stay below n because the test indexes the decisions
    // with it unchecked.
    int32_t first, last;
    Zone zone;
    int32_t source;  // -1: each line from itself
    int32_t darken;
};

struct PlanCase {
    const char* name;
    int32_t n;
    double radiusFactor;
    float percent;
    std::vector<LineRun> runs;
    // GoogleTest finds this by argument-dependent lookup and prints the name in failures instead
    // of the bytes of the struct.
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

// Element k of the result is the decision for logical line k. MakeRollSetup takes percent before
// the radius factor, the reverse of the order here, and both are floating point, so a swap would
// still compile.
std::vector<LineDecision> PlanAll(int32_t n, double radiusFactor, float percent) {
    const auto setup = quadroll::MakeRollSetup(n, percent, radiusFactor);
    std::vector<LineDecision> plans;
    for (int32_t k = 0; k < n; ++k) plans.push_back(quadroll::DecideLine(setup, k));
    return plans;
}

class LinePlanTest : public ::testing::TestWithParam<PlanCase> {};

// Walks the runs rather than the lines, so a line that no run names would go unchecked. The
// covered count closes that gap by having to reach n.
TEST_P(LinePlanTest, DecidesEveryLine) {
    const PlanCase& c = GetParam();
    const auto plans = PlanAll(c.n, c.radiusFactor, c.percent);
    int32_t covered = 0;
    for (const LineRun& run : c.runs) {
        for (int32_t k = run.first; k <= run.last; ++k, ++covered) {
            SCOPED_TRACE(testing::Message() << "line " << k);
            EXPECT_EQ(plans[k].zone, run.zone);
            if (run.zone == Zone::kBack || run.zone == Zone::kFront) {
                EXPECT_EQ(plans[k].sourceLine, run.source < 0 ? k : run.source);
                EXPECT_EQ(plans[k].darken, run.darken);
            } else {
                // Flat and uncovered lines show a picture as it is, so their darkening must be 0
                // whatever the run says.
                EXPECT_EQ(plans[k].darken, 0);
            }
        }
    }
    EXPECT_EQ(covered, c.n) << "the runs must list every line";
}

const Zone F = Zone::kFlat, U = Zone::kUncovered, B = Zone::kBack, Fr = Zone::kFront;

INSTANTIATE_TEST_SUITE_P(
    EdgesOfTheRoll, LinePlanTest,
    ::testing::Values(
        PlanCase{"worked_n10_half", 10, 0.405, 50.0f,
                 {{0, 2, F, 0, 0}, {3, 3, B, 8, 19}, {4, 4, B, 7, 3}, {5, 5, B, 6, 26}, {6, 9, U, 0, 0}}},
        PlanCase{"worked_n100_tenth", 100, 0.405, 10.0f,
                 {{0, 87, F, 0, 0}, {88, 96, Fr, -1, 4}, {97, 97, Fr, 98, 4}, {98, 98, Fr, 99, 4},
                  {99, 99, U, 0, 0}}},
        PlanCase{"start_n7", 7, 0.305, 0.0f, {{0, 5, F, 0, 0}, {6, 6, Fr, -1, 4}}},
        PlanCase{"start_n2", 2, 0.405, 0.0f, {{0, 0, F, 0, 0}, {1, 1, Fr, -1, 4}}},
        PlanCase{"end_n10_column", 10, 0.305, 100.0f, {{0, 0, B, 0, 29}, {1, 9, U, 0, 0}}},
        PlanCase{"end_n10_row", 10, 0.405, 100.0f, {{0, 9, U, 0, 0}}},
        PlanCase{"end_n3_column", 3, 0.305, 100.0f, {{0, 0, B, 0, 30}, {1, 2, U, 0, 0}}},
        PlanCase{"end_n3_row", 3, 0.405, 100.0f, {{0, 0, B, 0, 30}, {1, 2, U, 0, 0}}},
        PlanCase{"before_start", 12, 0.305, -50.0f, {{0, 11, F, 0, 0}}},
        PlanCase{"after_end", 12, 0.305, 150.0f, {{0, 11, U, 0, 0}}},
        PlanCase{"nan", 12, 0.405, kNaN, {{0, 11, F, 0, 0}}},
        PlanCase{"negative_nan", 12, 0.405, -kNaN, {{0, 11, F, 0, 0}}},
        PlanCase{"minus_infinity", 12, 0.405, -kInf, {{0, 11, F, 0, 0}}},
        PlanCase{"plus_infinity", 12, 0.405, kInf, {{0, 11, U, 0, 0}}},
        PlanCase{"one_line_start", 1, 0.305, 0.0f, {{0, 0, Fr, -1, 4}}},
        PlanCase{"one_line_mid", 1, 0.405, 37.5f, {{0, 0, Fr, -1, 4}}},
        PlanCase{"one_line_end", 1, 0.305, 100.0f, {{0, 0, Fr, -1, 4}}},
        PlanCase{"one_line_before", 1, 0.305, -1.0f, {{0, 0, F, 0, 0}}},
        PlanCase{"one_line_after", 1, 0.405, 101.0f, {{0, 0, U, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineDecision, OneLineFrontSideForEveryPercentOfTheRoll) {
    for (double factor : {0.305, 0.405}) {
        for (int i = 0; i <= 1000; ++i) {
            const float percent = static_cast<float>(i) / 10.0f;
            // Copied by value, because the vector that PlanAll returns is gone at the end of this
            // statement.
            const LineDecision plan = PlanAll(1, factor, percent)[0];
            ASSERT_EQ(plan.zone, Zone::kFront) << factor << " " << percent;
            ASSERT_EQ(plan.sourceLine, 0);
        }
    }
}

// The fixed seed repeats the same cases on each run. Even rounds use raw float bits, so NaN,
// infinities and denormals can occur; odd rounds use 0 to 100 in steps of 0.001. The factor
// depends on i % 3, so both kinds of percent meet both factors.
TEST(LineDecision, SourcesStayInsideThePieceForAnyPercent) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const int32_t n = 1 + static_cast<int32_t>(rng() % 400);
        float percent;
        const uint32_t bits = static_cast<uint32_t>(rng());
        std::memcpy(&percent, &bits, 4);
        if (i % 2) percent = static_cast<float>(rng() % 100001) / 1000.0f;
        const double factor = (i % 3) ? 0.305 : 0.405;
        for (const LineDecision& plan : PlanAll(n, factor, percent)) {
            // Checked in every zone, flat and uncovered included, so sourceLine is a valid index
            // even where it is just the line itself.
            ASSERT_GE(plan.sourceLine, 0);
            ASSERT_LT(plan.sourceLine, n);
            ASSERT_LE(plan.darken, 30);
        }
    }
}

// ---- pixels ------------------------------------------------------------

// A piece that fills a small picture: rows `stride` bytes apart.
struct Piece {
    int32_t width, height, stride;
    std::vector<uint8_t> a, b, out;
    Piece(int32_t w, int32_t h) : width(w), height(h), stride(PICTURE_STRIDE(w)) {
        const size_t bytes = static_cast<size_t>(stride) * h;
        a.assign(bytes, 0);
        b.assign(bytes, 0);
        // The sources start at 0 and the output at 0xEE, so a pixel that was never written stands
        // out from black.
        out.assign(bytes, 0xEE);
    }
    uint8_t* At(std::vector<uint8_t>& pic, int32_t x, int32_t y) { return pic.data() + y * stride + 3 * x; }
    void Roll(float percent, int32_t type, double factor) {
        quadroll::RollPiece(a.data(), b.data(), out.data(), width, height, 0, 0, 3, 1, percent, type, factor,
                            stride);
    }
};

// Each byte is darkened on its own and stops at 0. With 26 taken off, 200 gives 174 and 27 gives
// 1, while 20 gives 0; plain byte arithmetic would wrap it to 250. The values 26 and 27 sit on
// either side of the limit.
TEST(RollPixels, DarkeningFloorsAtZero) {
    // n = 10 rows, type 4: logical line 5 is back side from line 6 darkened by 26.
    Piece piece(2, 10);
    uint8_t* src = piece.At(piece.a, 0, 6);
    const uint8_t values[6] = {20, 200, 26, 27, 0, 255};
    std::copy(values, values + 6, src);
    piece.Roll(50.0f, 4, 0.405);
    const uint8_t expected[6] = {0, 174, 0, 1, 0, 229};
    EXPECT_TRUE(std::equal(expected, expected + 6, piece.At(piece.out, 0, 5)));

    // Front side at percent 0 on the last line: darkened by 4.
    Piece front(3, 4);
    const uint8_t fvalues[9] = {4, 5, 3, 0, 255, 8, 9, 100, 4};
    std::copy(fvalues, fvalues + 9, front.At(front.a, 0, 3));
    front.Roll(0.0f, 4, 0.405);
    const uint8_t fexpected[9] = {0, 1, 0, 0, 251, 4, 5, 96, 0};
    EXPECT_TRUE(std::equal(fexpected, fexpected + 9, front.At(front.out, 0, 3)));
}

// The return value is 1 even when nothing is drawn. The empty sizes cover both ways a piece can
// vanish: type 1 with width 0 has no lines at all, while type 1 with height 0 has four lines of no
// pixels.
TEST(RollPixels, InvalidTypeOrEmptyPieceWritesNothing) {
    struct Case {
        int32_t width, height, type;
    } cases[] = {{4, 4, 0}, {4, 4, 5}, {4, 4, -1}, {0, 4, 1}, {0, 4, 2}, {4, 0, 3}, {4, 0, 4},
                 {4, 0, 1}, {0, 4, 4}};
    for (const Case& c : cases) {
        std::vector<uint8_t> a(64, 1), b(64, 2), out(64, 0xEE);
        EXPECT_EQ(quadroll::RollPiece(a.data(), b.data(), out.data(), c.width, c.height, 0, 0, 3, 1, 50.0f,
                                      c.type, 0.305, 16),
                  1);
        EXPECT_EQ(out, std::vector<uint8_t>(64, 0xEE)) << c.width << "x" << c.height << " type " << c.type;
    }
}

// Reverses the columns (or rows) of a w x h piece in place.
void Mirror(std::vector<uint8_t>& pic, int32_t w, int32_t h, int32_t stride, bool columns) {
    // Reading from a copy is needed: with w = 3, column 0 receives column 2 first, and column 2
    // would then read back its own pixel.
    std::vector<uint8_t> copy = pic;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = columns ? w - 1 - x : x, sy = columns ? y : h - 1 - y;
            // Moves three bytes at a time to keep the channel order within a pixel. Bytes past the
            // last pixel of a row stay put.
            std::copy_n(copy.data() + sy * stride + 3 * sx, 3, pic.data() + y * stride + 3 * x);
        }
}

// Type 2 is type 1 with its columns reversed, and type 3 is type 4 with its rows reversed. Rolling
// mirrored sources with the mirrored type and mirroring the output back must therefore give the
// direct result; Mirror undoes itself, so one function serves both ways.
TEST(RollPixels, MirroredTypesDrawMirroredPieces) {
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        // Separate initializers run left to right, so width and height take their random numbers
        // in a fixed order.
        const int32_t w = 1 + static_cast<int32_t>(rng() % 40), h = 1 + static_cast<int32_t>(rng() % 40);
        const float percent = static_cast<float>(rng() % 10001) / 100.0f;
        const bool columns = i % 2 == 0;
        Piece direct(w, h), mirrored(w, h);
        for (auto* pic : {&direct.a, &direct.b}) testing_support::FillNoise(*pic, rng());
        mirrored.a = direct.a;
        mirrored.b = direct.b;
        Mirror(mirrored.a, w, h, direct.stride, columns);
        Mirror(mirrored.b, w, h, direct.stride, columns);
        direct.Roll(percent, columns ? 1 : 4, columns ? 0.305 : 0.405);
        mirrored.Roll(percent, columns ? 2 : 3, columns ? 0.305 : 0.405);
        Mirror(mirrored.out, w, h, direct.stride, columns);
        for (int32_t y = 0; y < h; ++y)
            ASSERT_TRUE(std::equal(direct.out.begin() + y * direct.stride,
                                   direct.out.begin() + y * direct.stride + 3 * w,
                                   mirrored.out.begin() + y * direct.stride))
                << w << "x" << h << " percent " << percent << " row " << y;
    }
}

// Against the literal renderer: a piece inside a larger picture, every type,
// random and special percentages. Each pixel of the piece is written exactly
// once (the result does not depend on what the output held), nothing
// outside it is touched, and the sources stay as they were.
TEST(RollPixels, MatchesLiteralRendererAndStaysInsideThePiece) {
    std::mt19937 rng(5);
    const float specials[] = {0.0f, -0.0f, 100.0f, 50.0f, -50.0f, 150.0f, kNaN, -kNaN, kInf, -kInf,
                              1e-45f, 99.99997f, 1e30f, -1e30f};
    for (int i = 0; i < 3000; ++i) {
        const int32_t picW = 1 + static_cast<int32_t>(rng() % 90), picH = 1 + static_cast<int32_t>(rng() % 90);
        const int32_t stride = PICTURE_STRIDE(picW);
        const int32_t col = static_cast<int32_t>(rng() % picW), row = static_cast<int32_t>(rng() % picH);
        // The size runs from 0 up to the edge of the picture: with picW = 10 and col = 7, w is 0
        // to 3. Empty pieces and pieces touching the border are thus both drawn.
        const int32_t w = static_cast<int32_t>(rng() % (picW - col + 1));
        const int32_t h = static_cast<int32_t>(rng() % (picH - row + 1));
        const int32_t type = 1 + static_cast<int32_t>(rng() % 4);
        const double factor = type <= 2 ? 0.305 : 0.405;
        // Every fourth round takes a special percent, the others 0 to 100 in steps of 0.001.
        const float percent = i % 4 == 0 ? specials[rng() % std::size(specials)]
                                         : static_cast<float>(rng() % 100001) / 1000.0f;
        const size_t bytes = static_cast<size_t>(stride) * picH;
        std::vector<uint8_t> a(bytes), b(bytes), out1(bytes), out2(bytes), expected(bytes);
        for (auto* v : {&a, &b, &out1}) testing_support::FillNoise(*v, rng());
        // The second output starts different from the first everywhere.
        for (size_t k = 0; k < bytes; ++k) out2[k] = static_cast<uint8_t>(~out1[k]);
        const auto a0 = a, b0 = b, out1Before = out1, out2Before = out2;
        // Starting from the same noise as out1 lets the whole buffers be compared: bytes outside
        // the piece match only if both renderers leave them alone or change them alike.
        expected = out1;
        literal::RollPiece(a.data(), b.data(), expected.data(), w, h, col, row, 3, 1, percent, type, factor, stride);
        quadroll::RollPiece(a.data(), b.data(), out1.data(), w, h, col, row, 3, 1, percent, type, factor, stride);
        quadroll::RollPiece(a.data(), b.data(), out2.data(), w, h, col, row, 3, 1, percent, type, factor, stride);
        SCOPED_TRACE(testing::Message() << "piece " << w << "x" << h << " at " << col << "," << row << " in "
                                        << picW << "x" << picH << " type " << type << " percent " << percent);
        ASSERT_EQ(out1, expected);
        ASSERT_EQ(a, a0);
        ASSERT_EQ(b, b0);
        for (int32_t y = 0; y < picH; ++y)
            for (int32_t x = 0; x < stride; ++x) {
                const size_t o = static_cast<size_t>(y) * stride + x;
                const bool inside = y >= row && y < row + h && x >= 3 * col && x < 3 * (col + w);
                // The two outputs began as complements, such as 0x3C and 0xC3, so a byte inside
                // that was skipped or mixed with its old value would differ here. Outside the
                // piece, out2 must still hold what it started with.
                if (inside) ASSERT_EQ(out1[o], out2[o]) << "byte " << x << " row " << y;
                else ASSERT_EQ(out2[o], out2Before[o]) << "byte " << x << " row " << y;
            }
    }
}

}  // namespace
