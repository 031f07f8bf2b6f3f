// random_placement.h - random pictures and rectangles for the randomised
// frame tests, drawn the same way everywhere (header only, so the Windows
// test host shares it too).
//
// A picture is 1 .. limit pixels a side; its rectangle starts anywhere in it
// and reaches the far corner when `toCorner`, else has any size that fits,
// empty included. The draws come in a fixed order (width, rows, x, y,
// width, height), so a seed names the same cases on every build.
#pragma once

#include <cstdint>
#include <random>

namespace testing_support {

// 0 .. bound-1, or 0 when bound <= 0.
inline int32_t Below(std::mt19937& rng, int32_t bound) {
    return bound <= 0 ? 0 : static_cast<int32_t>(rng() % static_cast<uint32_t>(bound));
}

struct Placement {
    int32_t width, rows;      // the picture, pixels and buffer rows
    int32_t x, y, w, h;       // the rectangle inside it
};

inline Placement RandomPlacement(std::mt19937& rng, int32_t limit, bool toCorner) {
    Placement p{};
    p.width = 1 + Below(rng, limit);
    p.rows = 1 + Below(rng, limit);
    p.x = Below(rng, p.width);
    p.y = Below(rng, p.rows);
    p.w = toCorner ? p.width - p.x : Below(rng, p.width - p.x + 1);
    p.h = toCorner ? p.rows - p.y : Below(rng, p.rows - p.y + 1);
    return p;
}

}  // namespace testing_support
