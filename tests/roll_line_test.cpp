// The shortcut the column plans take: outside BandOf's lines DecideLine must
// answer flat (below) or uncovered (above) with the line itself as source,
// and inside them DecideBandLines must answer exactly what DecideLine does.
// Setups with edges on whole numbers, a hair either side of them, zero,
// negative and non-finite radii, and the renderer's own setups. The row
// rolls' RowSources, which takes the same shortcut a chunk at a time, must
// give every row the source RowSourceOf gives it, in either direction,
// asked for upward or downward.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/roll_line.h"
#include "render/row_source.h"

namespace {

using quadroll::LineDecision;
using quadroll::RollSetup;
using quadroll::Zone;

RollSetup Roll(int32_t n, double radius, double axis) { return RollSetup{n, radius, axis, axis - radius}; }

void ExpectBandAgrees(const RollSetup& setup, const char* what) {
    const quadroll::LineBand band = quadroll::BandOf(setup);
    ASSERT_LE(0, band.low) << what;
    ASSERT_LE(band.low, band.high) << what;
    ASSERT_LE(band.high, setup.n) << what;
    std::vector<LineDecision> inside(static_cast<size_t>(band.high - band.low));
    quadroll::DecideBandLines(setup, band.low, band.high, inside.data());
    for (int32_t k = 0; k < setup.n; ++k) {
        const LineDecision want = quadroll::DecideLine(setup, k);
        LineDecision got{Zone::kFlat, 0, k};
        if (k >= band.high) got = LineDecision{Zone::kUncovered, 0, k};
        if (k >= band.low && k < band.high) got = inside[static_cast<size_t>(k - band.low)];
        ASSERT_EQ(got.zone, want.zone) << what << ", line " << k << " of " << setup.n;
        ASSERT_EQ(got.darken, want.darken) << what << ", line " << k;
        ASSERT_EQ(got.sourceLine, want.sourceLine) << what << ", line " << k;
    }
    // Row pointers into two pictures of n rows, 4 bytes apart.
    static const uint8_t rolled[4 * 1024] = {}, revealed[4 * 1024] = {};
    ASSERT_LE(setup.n, 1024);
    // Asked upward, and downward as a frame drawn from its last row is.
    for (const bool reversed : {false, true}) {
        for (const bool descending : {false, true}) {
            quadroll::RowSources sources(setup, reversed, rolled, revealed, 4, descending);
            for (int32_t i = 0; i < setup.n; ++i) {
                const int32_t row = descending ? setup.n - 1 - i : i;
                const quadroll::RowSource want = quadroll::RowSourceOf(setup, reversed, rolled, revealed, 4, row);
                const quadroll::RowSource got = sources.Of(row);
                const char* order = descending ? ", downward" : "";
                ASSERT_EQ(got.source, want.source) << what << (reversed ? ", reversed" : "") << order << ", row " << row;
                ASSERT_EQ(got.darken, want.darken) << what << (reversed ? ", reversed" : "") << order << ", row " << row;
            }
        }
    }
}

TEST(RollLine, BandOfAndStagedLinesAgreeWithDecideLine) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        RollSetup setup;
    };
    const Case cases[] = {
        {"edges on whole numbers", Roll(12, 2.0, 5.0)},
        {"edges on whole numbers, the near one's back inside", Roll(30, 2.0, 5.0)},
        {"near edge a hair below 3", Roll(12, 2.0, std::nextafter(5.0, 0.0))},
        {"near edge a hair above 3", Roll(12, 2.0, std::nextafter(5.0, 10.0))},
        {"far edge past the piece", Roll(12, 4.0, 10.5)},
        {"axis before the piece", Roll(12, 3.0, -2.5)},
        {"zero radius", Roll(9, 0.0, 4.0)},
        {"negative radius", Roll(9, -2.0, 4.0)},
        {"infinite radius", Roll(9, inf, 4.0)},
        {"NaN radius", Roll(9, nan, 4.0)},
        {"infinite axis", Roll(9, 1.0, -inf)},
        {"one line", Roll(1, 0.5, 0.0)},
    };
    for (const Case& c : cases) ExpectBandAgrees(c.setup, c.what);
    for (int32_t n : {1, 2, 3, 17, 640, 961}) {
        for (float percent : {0.0f, 1e-30f, 12.5f, 33.3f, 50.0f, 87.5f, 99.99999f, 100.0f}) {
            for (double factor : {0.305, 0.405}) {
                ExpectBandAgrees(quadroll::MakeRollSetup(n, percent, factor), "renderer's setup");
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
