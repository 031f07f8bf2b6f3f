// The built module against the literal renderer on thousands of random
// requests: random picture sizes with padded rows, rectangles at random
// places inside them, every style bit and option combination, and the
// special progress patterns. Zero differing bytes inside the rectangle, no
// byte written outside it (guards and padding included), sources untouched.
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "tests/reference/literal_renderer.h"
#include "tests/support/module_loader.h"
#include "tests/support/picture_set.h"

namespace {

using testing_support::Module;
using testing_support::PictureSet;

// Progress patterns that sit on or next to a decision.
const uint32_t kSpecialProgress[] = {
    0x00000000u, 0x80000000u, 0x3F800000u, 0x3F7FFFFFu, 0x3F800001u, 0x00000001u, 0x80000001u, 0x007FFFFFu,
    0x3E800000u, 0x3E800001u, 0x3E7FFFFFu, 0x3F000000u, 0x3F000001u, 0x3EFFFFFFu, 0x3F400000u, 0x3F400001u,
    0x3F3FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x3FC00000u, 0xBF000000u,
    0x7F7FFFFFu, 0xFF7FFFFFu, 0x3E99999Au, 0x3DCCCCCDu};

float RandomProgress(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0: return std::bit_cast<float>(kSpecialProgress[rng() % std::size(kSpecialProgress)]);
        case 1: return std::bit_cast<float>(static_cast<uint32_t>(rng()));
        default: return static_cast<float>(rng() % 1000001) / 1000000.0f;
    }
}

// Whether byte o of a picture with guards lies in the rectangle.
bool Inside(const PictureSet& set, size_t o, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (o < size_t{testing_support::kGuard} || o >= testing_support::kGuard + set.pictureBytes()) return false;
    const size_t p = o - testing_support::kGuard;
    const auto row = static_cast<int32_t>(p / set.stride), byte = static_cast<int32_t>(p % set.stride);
    return row >= y && row < y + h && byte >= 3 * x && byte < 3 * (x + w);
}

int32_t Below(std::mt19937& rng, int32_t bound) { return bound <= 0 ? 0 : static_cast<int32_t>(rng() % bound); }

TEST(Differential, ModuleMatchesLiteralRenderer) {
    std::mt19937 rng(20261222);
    const uint32_t flagChoices[] = {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL,
                                    EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL, 0, 0xFFFFFFFFu,
                                    0xFFFFFBFFu, 0x1u};
    int compared = 0;
    for (int i = 0; i < 4000; ++i) {
        // Mostly small pictures, some up to a few hundred lines.
        const int32_t limit = i % 20 == 0 ? 320 : 48;
        const int32_t width = 1 + Below(rng, limit), rows = 1 + Below(rng, limit);
        const int32_t x = Below(rng, width), y = Below(rng, rows);
        const int32_t w = i % 7 == 0 ? width - x : Below(rng, width - x + 1);
        const int32_t h = i % 7 == 0 ? rows - y : Below(rng, rows - y + 1);
        const uint32_t flags = flagChoices[rng() % std::size(flagChoices)];
        const uint8_t options = static_cast<uint8_t>(rng());
        const float progress = RandomProgress(rng);

        PictureSet fast(width, rows, static_cast<uint32_t>(i)), model(width, rows, static_cast<uint32_t>(i));
        // The two outputs start different: inside the rectangle every byte
        // must be written, outside it none.
        testing_support::FillNoise(model.out, ~static_cast<uint32_t>(i));
        const auto from = fast.from, to = fast.to, before = fast.out;
        const EffRequest a = fast.Request(progress, flags, options, x, y, w, h);
        const EffRequest b = model.Request(progress, flags, options, x, y, w, h);
        ASSERT_EQ(Module().apply(1, &a), 1);
        literal::ApplyEffect(1, &b);
        size_t differing = 0, strays = 0;
        for (size_t o = 0; o < fast.out.size(); ++o) {
            const bool inside = Inside(fast, o, x, y, w, h);
            if (inside && fast.out[o] != model.out[o]) ++differing;
            if (!inside && fast.out[o] != before[o]) ++strays;
        }
        ASSERT_EQ(differing + strays, 0u) << differing << " bytes differ, " << strays
                                        << " written outside; picture " << width << "x" << rows << ", rect " << x << "," << y << " "
                                       << w << "x" << h << ", flags " << std::hex << flags << ", options "
                                       << int(options) << ", progress bits "
                                       << std::bit_cast<uint32_t>(progress);
        ASSERT_EQ(fast.from, from);
        ASSERT_EQ(fast.to, to);
        ++compared;
    }
    RecordProperty("requests", compared);
}

}  // namespace
