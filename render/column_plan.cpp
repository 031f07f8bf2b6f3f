#include "render/column_plan.h"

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
    int32_t sourceColumn;  // first buffer column it comes from
    int32_t count;
    uint8_t darken;
    bool moved;      // not simply the same column of the same picture
};

void Close(const Stretch& s, int32_t spanBytes, int32_t outByte0, RowPlan* plan) {
    if (s.count == 0) return;
    const int32_t size = plan->PixelBytes();
    if (s.moved && s.count < kMinBlockPixels) {
        plan->AddGathers(s.picture, spanBytes, outByte0 + size * s.column, size * s.sourceColumn, s.count,
                         s.darken);
    } else {
        plan->AddBlock(s.picture + ptrdiff_t{size} * s.sourceColumn, outByte0 + size * s.column, s.count,
                       s.darken);
    }
}

}  // namespace

int32_t PlanColumns(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                    int32_t outByte0, int32_t first, RowPlan* plan) {
    const int32_t n = setup.n;
    const int32_t spanBytes = plan->PixelBytes() * n;
    const LineBand band = BandOf(setup);
    // The band's lines, worked out a few at a time in buffer order.
    BandLines bandLines(setup, reversed);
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
                c == open.sourceColumn + open.count) {
                open.count += end - c;
            } else {
                Close(open, spanBytes, outByte0, plan);
                open = Stretch{picture, c, c, end - c, 0, false};
            }
            c = end;
            continue;
        }
        const LineDecision line = bandLines.At(c);
        const uint8_t* picture = line.zone == Zone::kUncovered ? revealed : rolled;
        int32_t source = c;
        if (line.zone == Zone::kBack || line.zone == Zone::kFront) {
            source = reversed ? n - 1 - line.sourceLine : line.sourceLine;
        }
        const bool moved = source != c || line.darken != 0;
        if (open.count > 0 && picture == open.picture && line.darken == open.darken &&
            source == open.sourceColumn + open.count && moved == open.moved) {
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

}  // namespace quadroll
