#include "tests/wine/frame_cases.h"

#include "tests/support/random_placement.h"

#include <cstring>
#include <iterator>
#include <random>

namespace wine_tests {

namespace {

// Patterns on or next to a decision: signed zeros, the ends of the
// transition and their neighbours, denormals, infinities, NaNs of both
// signs (quiet and signalling), the phase bounds 0.25 / 0.5 / 0.75 with
// their neighbours, values beyond both ends, and two ordinary ones.
const uint32_t kSpecialProgress[] = {
    0x00000000u, 0x80000000u, 0x3F800000u, 0x3F7FFFFFu, 0x3F800001u, 0x00000001u, 0x80000001u,
    0x007FFFFFu, 0x807FFFFFu, 0x3E800000u, 0x3E800001u, 0x3E7FFFFFu, 0x3F000000u, 0x3F000001u,
    0x3EFFFFFFu, 0x3F400000u, 0x3F400001u, 0x3F3FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u,
    0xFFC00000u, 0x7F800001u, 0xFF800001u, 0x3FC00000u, 0xBF000000u, 0x7F7FFFFFu, 0xFF7FFFFFu,
    0x3E99999Au, 0x3DCCCCCDu};

struct Shape {
    int32_t width, rows, x, y, w, h;
};

// Odd rectangles at offsets inside pictures whose rows carry padding.
const Shape kShapes[] = {{17, 15, 3, 2, 13, 11}, {10, 9, 1, 1, 7, 5}, {5, 4, 0, 0, 5, 4}};

const uint32_t kStyles[] = {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL,
                            EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL, 0};

const uint32_t kRandomFlags[] = {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL,
                                 EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL, 0, 0xFFFFFFFFu,
                                 0xFFFFFBFFu, 0x1u};

uint32_t RandomProgressBits(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0: return kSpecialProgress[rng() % std::size(kSpecialProgress)];
        case 1: return static_cast<uint32_t>(rng());
        default: {
            const float value = static_cast<float>(rng() % 1000001u) / 1000000.0f;
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            return bits;
        }
    }
}

}  // namespace

std::vector<FrameCase> FrameCases() {
    std::vector<FrameCase> cases;
    uint32_t seed = 1;
    for (const Shape& s : kShapes)
        for (uint32_t flags : kStyles)
            for (uint8_t options : {uint8_t{0}, uint8_t{EFFECT_OPTION_REVERSE}})
                for (uint32_t progress : kSpecialProgress)
                    cases.push_back({s.width, s.rows, s.x, s.y, s.w, s.h, flags, options, progress, seed++});

    std::mt19937 rng(20261222u);
    for (int i = 0; i < kRandomFrames; ++i) {
        // Mostly small pictures, some up to a few hundred lines; odd sizes
        // come up as often as even ones.
        const int32_t limit = i % 20 == 0 ? 320 : 48;
        const testing_support::Placement at = testing_support::RandomPlacement(rng, limit, i % 7 == 0);
        FrameCase c{};
        c.width = at.width;
        c.rows = at.rows;
        c.rectX = at.x;
        c.rectY = at.y;
        c.rectWidth = at.w;
        c.rectHeight = at.h;
        c.effectFlags = kRandomFlags[rng() % std::size(kRandomFlags)];
        c.options = static_cast<uint8_t>(rng());
        c.progressBits = RandomProgressBits(rng);
        c.seed = seed++;
        cases.push_back(c);
    }
    return cases;
}

EffRequest MakeRequest(const FrameCase& c, testing_support::PictureSet& pictures) {
    EffRequest request =
        pictures.Request(0.0f, c.effectFlags, c.options, c.rectX, c.rectY, c.rectWidth, c.rectHeight);
    std::memcpy(&request.progress, &c.progressBits, 4);
    return request;
}

void DescribeCase(const FrameCase& c, uint32_t words[10]) {
    const uint32_t values[10] = {static_cast<uint32_t>(c.width),     static_cast<uint32_t>(c.rows),
                                 static_cast<uint32_t>(c.rectX),     static_cast<uint32_t>(c.rectY),
                                 static_cast<uint32_t>(c.rectWidth), static_cast<uint32_t>(c.rectHeight),
                                 c.effectFlags,                      c.options,
                                 c.progressBits,                     c.seed};
    std::memcpy(words, values, sizeof values);
}

}  // namespace wine_tests
