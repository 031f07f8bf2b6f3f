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

LinePlan PlanLine(const RollSetup& setup, int32_t k) {
    const double line = static_cast<double>(k);
    const double last = static_cast<double>(setup.n - 1);
    const double radius = setup.radius;
    const double axis = setup.axis;

    if (line < setup.nearEdge || std::isnan(setup.nearEdge)) return {Zone::kFlat, 0, k};
    if (axis + radius < line) return {Zone::kUncovered, 0, k};

    double u = (line - axis) / radius;
    // Rounding can leave u a hair outside the arc cosine's domain at the
    // very edge of the roll.
    if (u < -1.0) u = -1.0;
    if (u > 1.0) u = 1.0;
    const double theta = std::acos(u);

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

}  // namespace quadroll
