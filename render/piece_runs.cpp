#include "render/piece_runs.h"

#include <cmath>
#include <cstddef>

namespace quadroll {

namespace {

// Moved stretches shorter than this are cheaper pixel by pixel than as a
// call of the block kernel.
constexpr int32_t kMinBlockPixels = 8;

// A stretch of columns whose sources follow one another in one picture
// with one darkening.
struct Stretch {
    const uint8_t* picture;
    int32_t column;  // first buffer column of the output
    int32_t source;  // first buffer column of the source
    int32_t count;
    uint8_t darken;
    bool moved;      // not simply the same column of the same picture
};

void Close(const Stretch& s, int32_t spanBytes, int32_t outByte0, RowPlan* plan) {
    if (s.count == 0) return;
    if (s.moved && s.count < kMinBlockPixels) {
        for (int32_t i = 0; i < s.count; ++i) {
            plan->AddGather(s.picture, spanBytes, outByte0 + 3 * (s.column + i), 3 * (s.source + i), s.darken);
        }
    } else {
        plan->AddBlock(s.picture + ptrdiff_t{3} * s.source, outByte0 + 3 * s.column, s.count, s.darken);
    }
}

// The logical lines [low, high) that PlanLine has to work out; below low
// its first test makes a line flat, from high on its second makes it
// uncovered. For an integer k, k < x exactly when k < ceil(x), and x < k
// exactly when k > floor(x); both bounds are clamped to 0 .. n in double
// before they become integers.
struct Band {
    int32_t low, high;
};

int32_t ClampToLines(double x, int32_t n) {
    if (!(x > 0.0)) return 0;
    if (x >= static_cast<double>(n)) return n;
    return static_cast<int32_t>(x);
}

Band BandOf(const RollSetup& setup) {
    const int32_t n = setup.n;
    if (std::isnan(setup.nearEdge)) return {n, n};
    const int32_t low = ClampToLines(std::ceil(setup.nearEdge), n);
    const double farEdge = setup.axis + setup.radius;
    if (std::isnan(farEdge)) return {low, n};
    const int32_t high = ClampToLines(std::floor(farEdge) + 1.0, n);
    return {low, high > low ? high : low};
}

}  // namespace

int32_t PlanColumns(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                    int32_t outByte0, int32_t first, RowPlan* plan) {
    const int32_t n = setup.n;
    const int32_t spanBytes = 3 * n;
    const Band band = BandOf(setup);
    Stretch open{rolled, first, first, 0, 0, false};
    int32_t c = first;
    while (c < n) {
        // Room for closing the stretch this column may close, the one still
        // open after a stop, and one block after it.
        if (plan->RunsLeft() < 4 || plan->GatherLeft() < 2 * kMinBlockPixels) break;
        const int32_t k = reversed ? n - 1 - c : c;
        if (k < band.low || k >= band.high) {
            // Flat or uncovered columns up to the band's edge (or the
            // piece's): each its own column of one picture, one stretch.
            const bool flat = k < band.low;
            const uint8_t* picture = flat ? rolled : revealed;
            const int32_t end = reversed ? (flat ? n : n - band.high) : (flat ? band.low : n);
            if (open.count > 0 && picture == open.picture && open.darken == 0 && !open.moved &&
                c == open.source + open.count) {
                open.count += end - c;
            } else {
                Close(open, spanBytes, outByte0, plan);
                open = Stretch{picture, c, c, end - c, 0, false};
            }
            c = end;
            continue;
        }
        const LinePlan line = PlanLine(setup, k);
        const uint8_t* picture = line.zone == Zone::kUncovered ? revealed : rolled;
        int32_t source = c;
        if (line.zone == Zone::kBack || line.zone == Zone::kFront) {
            source = reversed ? n - 1 - line.source : line.source;
        }
        const bool moved = source != c || line.darken != 0;
        if (open.count > 0 && picture == open.picture && line.darken == open.darken &&
            source == open.source + open.count && moved == open.moved) {
            ++open.count;
        } else {
            Close(open, spanBytes, outByte0, plan);
            open = Stretch{picture, c, source, 1, line.darken, moved};
        }
        ++c;
    }
    Close(open, spanBytes, outByte0, plan);
    return c;
}

RowSource PlanRow(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                  int32_t stride, int32_t row) {
    const int32_t n = setup.n;
    const LinePlan line = PlanLine(setup, reversed ? n - 1 - row : row);
    if (line.zone == Zone::kFlat) return {rolled + ptrdiff_t{row} * stride, 0};
    if (line.zone == Zone::kUncovered) return {revealed + ptrdiff_t{row} * stride, 0};
    const int32_t source = reversed ? n - 1 - line.source : line.source;
    return {rolled + ptrdiff_t{source} * stride, line.darken};
}

}  // namespace quadroll
