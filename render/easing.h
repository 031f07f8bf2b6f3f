// easing.h - how progress moves through a transition: the four easing curves.
//
// A transition's position t (0 .. 1; frame i of n is t = i / (n - 1)) is
// drawn at progress e(t), with
//   linear  e(t) = t
//   in      e(t) = t * t                 (starts slowly)
//   out     e(t) = t * (2 - t)           (ends slowly)
//   in-out  e(t) = (t * t) * (3 - 2 * t) (starts and ends slowly)
// evaluated in IEEE binary64 in exactly this order of operations and
// rounded once to binary32, the module's progress. No libm, no fused
// multiply-add: every language that has binary64 arithmetic and a
// round-to-binary32 (JavaScript's Math.fround) gets the same bits, which
// the npm package's definition is tested to give. Each curve keeps 0 at 0
// and 1 at 1, and a t outside 0 .. 1 is clamped first (NaN counts as 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "render/even_progress.h"

namespace quadroll {

enum class Easing : uint8_t { kLinear, kIn, kOut, kInOut };

inline float EasedProgress(Easing easing, double t) {
    // NaN fails both comparisons and so ends up at 0.
    t = t >= 1.0 ? 1.0 : (t > 0.0 ? t : 0.0);
    double e = t;
    switch (easing) {
        case Easing::kLinear:
            break;
        case Easing::kIn:
            e = t * t;
            break;
        case Easing::kOut:
            e = t * (2.0 - t);
            break;
        case Easing::kInOut:
            e = (t * t) * (3.0 - 2.0 * t);
            break;
    }
    return static_cast<float>(e);  // 0 .. 1: the narrowing is defined
}

// Frame `index` of `count` evenly spaced frames, first 0, last 1, eased.
// Linear is EvenFrameProgress, the float quotient every host has always
// drawn; it equals the binary64 quotient rounded once to binary32 (for
// integers below 2^24 both are the correctly rounded quotient), so the
// curves' t is that frame's position too.
inline float EasedFrameProgress(Easing easing, int32_t index, int32_t count) {
    if (easing == Easing::kLinear) return EvenFrameProgress(index, count);
    if (index <= 0) return 0.0f;
    if (index >= count - 1) return 1.0f;
    return EasedProgress(easing, static_cast<double>(index) / static_cast<double>(count - 1));
}

// The names every channel uses: "linear", "in", "out", "in-out".
inline const char* EasingName(Easing easing) {
    switch (easing) {
        case Easing::kIn:
            return "in";
        case Easing::kOut:
            return "out";
        case Easing::kInOut:
            return "in-out";
        case Easing::kLinear:
            break;
    }
    return "linear";
}

inline std::optional<Easing> EasingNamed(std::string_view name) {
    for (Easing e : {Easing::kLinear, Easing::kIn, Easing::kOut, Easing::kInOut}) {
        if (name == EasingName(e)) return e;
    }
    return std::nullopt;
}

}  // namespace quadroll
