// Every kernel set against the literal renderer, each forced in turn: frames
// at real widths (1280, 1920, 3840 and odd ones) over a few rows, and real
// heights over a few columns, in every phase, both styles, both directions;
// then random frames and random pieces. Every set draws 4-byte frames too,
// at the same widths and heights, in both row orders, against the literal
// renderer on the converted pictures. On a processor with SSSE3 the back
// side becomes shuffles before it can become mirror runs, so only forcing
// the plainer sets runs their mirror and gather kernels at real widths.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "host/apply_effect.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/literal_compare.h"
#include "tests/support/random_placement.h"
#include "tests/support/rgba_compare.h"

namespace {

using testing_support::Placed;

using KernelSetFrames = testing_support::PerKernelSet;

// Progress through every phase, on each phase bound and one float either
// side, and at both ends of the transition.
std::vector<float> ProgressThroughEveryPhase() {
    std::vector<float> progress;
    for (int f = 1; f < 64; ++f) progress.push_back(static_cast<float>(f) / 64.0f);
    for (float bound : {0.25f, 0.5f, 0.75f}) {
        const uint32_t bits = std::bit_cast<uint32_t>(bound);
        for (uint32_t b : {bits - 1, bits, bits + 1}) progress.push_back(std::bit_cast<float>(b));
    }
    progress.push_back(1e-7f);
    progress.push_back(0.99999994f);
    return progress;
}

TEST_P(KernelSetFrames, RealWidthsInEveryPhaseMatchLiteralRenderer) {
    const Placed shapes[] = {
        {1280, 3, 0, 0, 1280, 3},  {1920, 2, 0, 0, 1920, 2},   {3840, 2, 0, 0, 3840, 2},
        {1281, 3, 0, 0, 1281, 3},  {1919, 5, 0, 0, 1919, 5},   {3843, 4, 2, 1, 3839, 3},
        {723, 4, 2, 1, 721, 3},    {12002, 2, 1, 0, 12001, 2},  // a quarter wider than one column plan
        {6, 721, 0, 0, 6, 721},    {5, 1082, 1, 1, 4, 1080},
    };
    const std::vector<float> progress = ProgressThroughEveryPhase();
    int frames = 0;
    size_t differing = 0;
    for (const Placed& at : shapes) {
        for (uint32_t flags : {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL}) {
            for (uint8_t options : {uint8_t{0}, uint8_t{1}}) {
                for (size_t i = 0; i < progress.size(); ++i) {
                    size_t wrong = 0;
                    EXPECT_TRUE(testing_support::SameAsLiteral(quadroll::ApplyEffect, at, flags, options,
                                                               progress[i], static_cast<uint32_t>(frames), &wrong));
                    differing += wrong;
                    ++frames;
                }
            }
        }
    }
    RecordProperty("frames", frames);
    RecordProperty("differing_bytes", static_cast<int>(differing));
    std::printf("%s kernels: %d frames at real widths, %zu differing bytes\n", Set().name, frames, differing);
    EXPECT_EQ(differing, 0u);
}

// Unpadded rows: those outside the quarter (44 rows, 135 KB) are one
// stretch, copied in more than one piece. One frame in each phase.
TEST_P(KernelSetFrames, UnpaddedRowsOutsideTheQuarterMatchLiteralRenderer) {
    const Placed whole{1024, 88, 0, 0, 1024, 88};
    uint32_t seed = 0;
    for (uint32_t flags : {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL}) {
        for (uint8_t options : {uint8_t{0}, uint8_t{1}}) {
            for (const float progress : {0.1f, 0.35f, 0.6f, 0.85f}) {
                EXPECT_TRUE(testing_support::SameAsLiteral(quadroll::ApplyEffect, whole, flags, options, progress,
                                                           seed++, nullptr));
            }
        }
    }
}

TEST_P(KernelSetFrames, RandomFramesMatchLiteralRenderer) {
    EXPECT_TRUE(testing_support::RandomFramesSameAsLiteral(quadroll::ApplyEffect, 17, 1500));
}

TEST_P(KernelSetFrames, RandomPiecesMatchLiteralRenderer) {
    EXPECT_TRUE(testing_support::RandomPiecesSameAsLiteral(23, 1500));
}

// 4-byte frames: the widths hosts render at and odd ones beside them over a
// few rows (some padded, some rectangles inside larger frames), real heights
// over a few columns, and whole 1280x720 frames; top-down and bottom-up,
// both styles and directions, every phase and bound; the alpha set and
// kept.
TEST_P(KernelSetFrames, RgbaFramesInEveryPhaseMatchLiteralRenderer) {
    struct Shape {
        int32_t width, rows, x, y, w, h, pad;
    };
    const Shape shapes[] = {
        {1280, 3, 0, 0, 1280, 3, 0}, {1279, 3, 0, 0, 1279, 3, 1}, {1920, 2, 0, 0, 1920, 2, 0},
        {1921, 3, 0, 0, 1921, 3, 0}, {3840, 2, 0, 0, 3840, 2, 0}, {3841, 4, 1, 1, 3839, 3, 2},
        {723, 4, 2, 1, 721, 3, 0},   {12002, 2, 1, 0, 12001, 2, 0},  // a quarter wider than one column plan
        {6, 721, 0, 0, 6, 721, 0},   {4, 1080, 0, 0, 4, 1080, 1},    {5, 2162, 1, 1, 3, 2160, 0},
    };
    const std::vector<float> progress = ProgressThroughEveryPhase();
    int frames = 0;
    size_t differing = 0;
    auto run = [&](testing_support::RgbaCase c) {
        size_t wrong = 0;
        EXPECT_TRUE(testing_support::RgbaSameAsLiteral(c, static_cast<uint32_t>(frames), &wrong));
        differing += wrong;
        ++frames;
    };
    for (const bool keepAlpha : {false, true}) {
        for (const Shape& s : shapes) {
            for (const bool topDown : {true, false}) {
                for (const auto style : {quadroll::RollStyle::kHorizontal, quadroll::RollStyle::kVertical}) {
                    for (const bool reverse : {false, true}) {
                        for (const float p : progress) {
                            testing_support::RgbaCase c{s.width, s.rows, s.x, s.y, s.w, s.h, style, reverse, p};
                            c.topDown = topDown;
                            c.padPixels = s.pad;
                            c.shift = static_cast<size_t>(4 * (frames % 16));
                            c.keepAlpha = keepAlpha;
                            run(c);
                        }
                    }
                }
            }
        }
        for (const bool topDown : {true, false}) {
            for (const auto style : {quadroll::RollStyle::kHorizontal, quadroll::RollStyle::kVertical}) {
                for (const bool reverse : {false, true}) {
                    // One phase each, all four phases in each row order.
                    const float p = 0.15f + 0.25f * static_cast<float>(frames % 4);
                    testing_support::RgbaCase c{1280, 720, 0, 0, 1280, 720, style, reverse, p};
                    c.topDown = topDown;
                    c.keepAlpha = keepAlpha;
                    run(c);
                }
            }
        }
    }
    RecordProperty("frames", frames);
    RecordProperty("differing_bytes", static_cast<int>(differing));
    std::printf("%s kernels: %d 4-byte frames, %zu differing bytes\n", Set().name, frames, differing);
    EXPECT_EQ(differing, 0u);
}

TEST_P(KernelSetFrames, RandomRgbaFramesMatchLiteralRenderer) {
    EXPECT_TRUE(testing_support::RandomRgbaFramesSameAsLiteral(29, 1500));
    EXPECT_TRUE(testing_support::RandomRgbaFramesSameAsLiteral(37, 1500, true)) << "alpha kept";
}

INSTANTIATE_TEST_SUITE_P(KernelSets, KernelSetFrames, ::testing::ValuesIn(testing_support::KernelSetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
