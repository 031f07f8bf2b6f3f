#include "render/roll_line.h"

#include <cmath>

namespace quadroll {

namespace {
// Neither constant is the textbook value; both are what the roll has always
// been drawn with.
constexpr double kRadiusScale = 0.31830954712190873;
constexpr double kQuarterTurn = 1.570798;
constexpr uint8_t kFrontDarken = 4;
}  // namespace

RollSetup MakeRollSetup(int32_t n, float percent, double radiusFactor) {
    const double lines = static_cast<double>(n);
    const double p = static_cast<double>(percent) * 0.01;
    const double radius = (radiusFactor * lines) * kRadiusScale;
    const double axis = ((1.0 - lines) - radius) * p + (lines - 1.0);
    return RollSetup{n, radius, axis, axis - radius};
}

namespace {

// u = (line - X) / R, held to the arc cosine's domain: rounding can leave
// it a hair outside at the very edge of the roll.
double Cosine(const RollSetup& setup, double line) {
    double u = (line - setup.axis) / setup.radius;
    if (u < -1.0) u = -1.0;
    if (u > 1.0) u = 1.0;
    return u;
}

// The rest of DecideLine, once u and theta = acos(u) are known.
LineDecision Decide(const RollSetup& setup, int32_t k, double u, double theta) {
    const double line = static_cast<double>(k);
    const double last = static_cast<double>(setup.n - 1);
    const double radius = setup.radius;
    const double axis = setup.axis;

    const double back = (theta + kQuarterTurn) * radius + axis;
    // back > -1 keeps trunc(back) >= 0; it can only fail for a radius <= 0
    // or non-finite, and a finite back implies u in [-1, 1].
    if (back <= last && back > -1.0) {
        const double shade = u >= 0.0 ? u * 30.0 : u * -30.0;
        return {Zone::kBack, static_cast<uint8_t>(static_cast<int32_t>(shade)),
                static_cast<int32_t>(back)};
    }
    if (line < axis) return {Zone::kFlat, 0, k};

    const double front = (kQuarterTurn - theta) * radius + axis;
    // trunc(front) >= n  <=>  !(front < n) for front > -1; NaN lands here too.
    if (!(front < static_cast<double>(setup.n)) || !(front > -1.0)) return {Zone::kUncovered, 0, k};
    return {Zone::kFront, kFrontDarken, static_cast<int32_t>(front)};
}

// A bound of the band as a line count: x clamped to 0 .. n in double
// before it becomes an integer.
int32_t ClampToLines(double x, int32_t n) {
    if (!(x > 0.0)) return 0;
    if (x >= static_cast<double>(n)) return n;
    return static_cast<int32_t>(x);
}

}  // namespace

LineDecision DecideLine(const RollSetup& setup, int32_t k) {
    const double line = static_cast<double>(k);
    if (line < setup.nearEdge || std::isnan(setup.nearEdge)) return {Zone::kFlat, 0, k};
    if (setup.axis + setup.radius < line) return {Zone::kUncovered, 0, k};
    const double u = Cosine(setup, line);
    return Decide(setup, k, u, std::acos(u));
}

// For an integer k, k < x exactly when k < ceil(x), and x < k exactly when
// k > floor(x).
LineBand BandOf(const RollSetup& setup) {
    const int32_t n = setup.n;
    if (std::isnan(setup.nearEdge)) return {n, n};
    const int32_t low = ClampToLines(std::ceil(setup.nearEdge), n);
    const double farEdge = setup.axis + setup.radius;
    if (std::isnan(farEdge)) return {low, n};
    const int32_t high = ClampToLines(std::floor(farEdge) + 1.0, n);
    return {low, high > low ? high : low};
}

void DecideBandLines(const RollSetup& setup, int32_t first, int32_t end, LineDecision* out) {
    constexpr int32_t kStage = 16;
    double u[kStage], theta[kStage];
    for (int32_t base = first; base < end; base += kStage) {
        const int32_t count = end - base < kStage ? end - base : kStage;
        for (int32_t i = 0; i < count; ++i) u[i] = Cosine(setup, static_cast<double>(base + i));
        for (int32_t i = 0; i < count; ++i) theta[i] = std::acos(u[i]);
        for (int32_t i = 0; i < count; ++i) out[base - first + i] = Decide(setup, base + i, u[i], theta[i]);
    }
}

BandLines::BandLines(const RollSetup& setup, bool reversed, bool descending)
    : setup_(setup), reversed_(reversed), descending_(descending) {
    const LineBand band = BandOf(setup);
    first_ = reversed ? setup.n - band.high : band.low;
    end_ = reversed ? setup.n - band.low : band.high;
}

const LineDecision& BandLines::At(int32_t c) {
    const int32_t n = setup_.n;
    if (c < ready_ || c >= readyEnd_) {
        // Up to kKnown band lines from c on (up to c when asked downward);
        // reversed, their logical lines run down from n - 1 - c.
        if (descending_) {
            readyEnd_ = c + 1;
            ready_ = readyEnd_ - first_ < kKnown ? first_ : readyEnd_ - kKnown;
        } else {
            ready_ = c;
            readyEnd_ = end_ - c < kKnown ? end_ : c + kKnown;
        }
        if (reversed_) {
            DecideBandLines(setup_, n - readyEnd_, n - ready_, known_);
        } else {
            DecideBandLines(setup_, ready_, readyEnd_, known_);
        }
    }
    return known_[reversed_ ? (n - 1 - c) - (n - readyEnd_) : c - ready_];
}

}  // namespace quadroll
