// bench_cases.h - what every benchmark of bench/ shares: the sizes, styles
// and directions measured, the frames of one transition, the pictures of
// the single-threaded benchmarks and the second build of a comparison.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A transition is this many frames, at progress i / (kFrames + 1) for
// i = 1 .. kFrames: strictly between 0 and 1, 16 frames in each phase.
constexpr int kFrames = 64;

struct Size {
    int32_t width, rows;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(rows); }
};
inline constexpr Size kSizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};

struct Style {
    const char* name;
    uint32_t flags;
};
inline constexpr Style kStyles[] = {{"horizontal", EFFECT_FLAG_HORIZONTAL}, {"vertical", EFFECT_FLAG_VERTICAL}};

struct Direction {
    const char* name;
    uint8_t options;
};
inline constexpr Direction kDirections[] = {{"forward", 0}, {"reverse", EFFECT_OPTION_REVERSE}};

// The progress of each frame of the transition, in order.
std::vector<float> Transition();

// The phase of a frame, as the module chooses it for progress in (0, 1).
int PhaseOf(float progress, uint8_t options);

// `sets` picture sets of `size`, made once per process and shared by the
// single-threaded benchmarks; set k is the same for every count.
std::vector<Pictures*> SharedPictures(const Size& size, int sets);

// vxDLLApplyEffect of the build QUADROLL_COMPARE names, or null.
vxDLLApplyEffectFn OtherModule();

// Calls `fn(name, size, style, direction)` for every case, sizes outermost.
template <typename Fn>
void ForEachCase(Fn fn) {
    for (const Size& size : kSizes) {
        for (const Style& style : kStyles) {
            for (const Direction& dir : kDirections) {
                fn(size.Name() + "/" + style.name + "/" + dir.name, size, style, dir);
            }
        }
    }
}

}  // namespace bench
