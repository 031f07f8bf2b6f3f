// roll_line.h - the roll's decision for one line of a piece.
//
// A piece is a stack of n lines (columns or rows) indexed logically
// k = 0 .. n-1. The sheet lies flat from line 0 on and is wound, beyond the
// axis X, onto a cylinder of radius R. For each line this decides, once,
// which zone it shows, which logical line of the rolled picture is its
// source, and by how much that source is darkened. Pixels are not touched
// here; the renderers only move whole lines as decided.
//
// All geometry is IEEE binary64, each formula in its written order; the last
// bit decides the lines at the edges of the roll.
//
// Inputs are not validated by the caller. For any percent and any finite or
// non-finite radiusFactor, every source line decided lies in 0 .. n-1 and
// every darkening in 0 .. 30: a value that would leave the piece (possible
// only for radiusFactor <= 0 or non-finite) makes the line uncovered instead
// of reaching an integer conversion.
#pragma once

#include <cstdint>

namespace quadroll {

enum class Zone : uint8_t {
    kFlat,       // rolled picture, own line, unchanged
    kUncovered,  // revealed picture, own line, unchanged
    kBack,       // rolled picture, line `sourceLine`, darkened by `darken`
    kFront,      // rolled picture, line `sourceLine`, darkened by 4
};

struct LineDecision {
    Zone zone;
    uint8_t darken;  // 0 for flat and uncovered
    int32_t sourceLine;  // logical line of the rolled picture it shows
};

struct RollSetup {
    int32_t n;       // lines, > 0
    double radius;   // R
    double axis;     // X
    double nearEdge; // X - R, formed once
};

// p = percent x 0.01, R = (radiusFactor x n) x 0.31830954712190873,
// X = ((1 - n) - R) x p + (n - 1).  n > 0.
RollSetup MakeRollSetup(int32_t n, float percent, double radiusFactor);

// The zone of logical line k, 0 <= k < n.
LineDecision DecideLine(const RollSetup& setup, int32_t k);

// The lines [low, high) that DecideLine has to work out: below low its first
// test makes a line flat, from high on its second makes it uncovered.
// 0 <= low <= high <= n.
struct LineBand {
    int32_t low, high;
};
LineBand BandOf(const RollSetup& setup);

// DecideLine of the lines first .. end-1 into out[0 .. end-first), for
// low <= first <= end <= high of BandOf(setup): the same arithmetic line by
// line, done in stages over several lines so that their arc cosines
// overlap in the processor.
void DecideBandLines(const RollSetup& setup, int32_t first, int32_t end, LineDecision* out);

// The band's decisions for buffer lines asked in increasing order (in
// decreasing order when `descending`), worked out by DecideBandLines kKnown
// at a time. Buffer line c is logical line c, or n - 1 - c when
// `reversed`; the band's buffer lines are [First(), End()). At(c) for c in
// them is DecideLine of c's logical line, whatever the order of asking;
// only the work depends on it.
class BandLines {
  public:
    BandLines(const RollSetup& setup, bool reversed, bool descending = false);

    int32_t First() const { return first_; }
    int32_t End() const { return end_; }
    const LineDecision& At(int32_t c);

  private:
    static constexpr int32_t kKnown = 64;

    RollSetup setup_;
    bool reversed_;
    bool descending_;
    int32_t first_, end_;
    int32_t ready_ = 0, readyEnd_ = 0;  // the buffer lines in known_
    LineDecision known_[kKnown];
};

}  // namespace quadroll
