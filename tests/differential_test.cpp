// The built module against the literal renderer on thousands of random
// requests: random picture sizes with padded rows, rectangles at random
// places inside them, every style bit and option combination, and the
// special progress patterns. Zero differing bytes inside the rectangle, no
// byte written outside it (guards and padding included), sources untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "render/roll_piece.h"
#include "tests/reference/literal_renderer.h"
#include "tests/support/frame_request.h"
#include "tests/support/module_loader.h"
#include "tests/support/literal_compare.h"
#include "tests/support/noise.h"
#include "tests/support/picture_set.h"
#include "tests/support/random_placement.h"
#include "tests/support/special_progress.h"

namespace {

using testing_support::Below;
using testing_support::Module;
using testing_support::PictureSet;
using testing_support::RandomPlacement;
using testing_support::kSpecialProgress;

float RandomProgress(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0: return std::bit_cast<float>(kSpecialProgress[rng() % std::size(kSpecialProgress)].bits);
        case 1: return std::bit_cast<float>(static_cast<uint32_t>(rng()));
        default: return static_cast<float>(rng() % 1000001) / 1000000.0f;
    }
}

// One request through the built module against the literal renderer.
testing::AssertionResult SameAsLiteral(int32_t width, int32_t rows, int32_t x, int32_t y, int32_t w, int32_t h,
                                       uint32_t flags, uint8_t options, float progress, uint32_t seed) {
    return testing_support::SameAsLiteral(Module().apply, {width, rows, x, y, w, h}, flags, options, progress, seed);
}

TEST(Differential, ModuleMatchesLiteralRenderer) {
    std::mt19937 rng(20261222);
    const uint32_t flagChoices[] = {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL,
                                    EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL, 0, 0xFFFFFFFFu,
                                    0xFFFFFBFFu, 0x1u};
    int compared = 0;
    for (int i = 0; i < 4000; ++i) {
        // Mostly small pictures, some up to a few hundred lines.
        const int32_t limit = i % 20 == 0 ? 320 : 48;
        const auto [width, rows, x, y, w, h] = RandomPlacement(rng, limit, i % 7 == 0);
        const uint32_t flags = flagChoices[rng() % std::size(flagChoices)];
        const uint8_t options = static_cast<uint8_t>(rng());
        const float progress = RandomProgress(rng);
        ASSERT_TRUE(SameAsLiteral(width, rows, x, y, w, h, flags, options, progress, static_cast<uint32_t>(i)));
        ++compared;
    }
    RecordProperty("requests", compared);
}

// The fast renderer plans the columns of a horizontal roll once for all
// rows and composes each row from side parts and runs; these shapes stress
// that: a rectangle long in one dimension and one to four lines in the
// other, frames just on and next to every phase bound (where a quarter has
// just finished or just begun), the ends of each quarter's roll, and every
// style and direction.
TEST(Differential, ThinRectanglesAndPhaseBounds) {
    std::mt19937 rng(5);
    // framePercent 0+, 25, 50, 75, 100-: progress on and one or two ulps
    // beside each bound, forward and reverse reach every phase's ends.
    const float bounds[] = {0.25f, 0.5f, 0.75f, 1e-7f, 0.99999994f, 0.01f, 0.99f};
    int compared = 0;
    for (int i = 0; i < 1500; ++i) {
        const bool longRows = i % 2 == 0;
        const int32_t along = 1 + Below(rng, 700), across = 1 + Below(rng, 4);
        const int32_t w = longRows ? along : across, h = longRows ? across : along;
        const int32_t padX = Below(rng, 5), padY = Below(rng, 3);
        const int32_t width = w + padX + Below(rng, 5), rows = h + padY + Below(rng, 3);
        uint32_t bits = std::bit_cast<uint32_t>(bounds[rng() % std::size(bounds)]);
        bits += static_cast<uint32_t>(Below(rng, 5)) - 2u;
        const float progress = i % 5 == 0 ? RandomProgress(rng) : std::bit_cast<float>(bits);
        const uint32_t flags = i % 4 < 2 ? EFFECT_FLAG_HORIZONTAL : EFFECT_FLAG_VERTICAL;
        const uint8_t options = static_cast<uint8_t>((i / 2) % 2);
        ASSERT_TRUE(SameAsLiteral(width, rows, padX, padY, w, h, flags, options, progress, 7000u + i));
        ++compared;
    }
    RecordProperty("requests", compared);
}

// Every frame of whole transitions on a few odd and even sizes, each in a
// padded picture: every phase, both styles, both directions.
TEST(Differential, WholeTransitionsOnOddAndEvenSizes) {
    struct Shape {
        int32_t w, h;
    } shapes[] = {{1, 1}, {2, 3}, {9, 7}, {16, 12}, {33, 20}, {64, 63}, {127, 90}};
    int compared = 0;
    for (const Shape& s : shapes) {
        for (uint32_t flags : {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL}) {
            for (uint8_t options : {uint8_t{0}, uint8_t{1}}) {
                for (int f = 1; f < 100; ++f) {
                    const float progress = static_cast<float>(f) / 100.0f;
                    ASSERT_TRUE(SameAsLiteral(s.w + 3, s.h + 2, 2, 1, s.w, s.h, flags, options, progress,
                                              static_cast<uint32_t>(f)));
                    ++compared;
                }
            }
        }
    }
    RecordProperty("requests", compared);
}

// A quarter too wide for one column plan is drawn in strips of columns;
// the result must not change.
TEST(Differential, QuartersWiderThanOnePlan) {
    int compared = 0;
    for (int32_t w : {12001, 12800}) {
        for (int32_t h : {1, 2, 3}) {
            for (uint8_t options : {uint8_t{0}, uint8_t{1}}) {
                for (float progress : {0.05f, 0.13f, 0.3f, 0.62f, 0.8f, 0.97f}) {
                    ASSERT_TRUE(SameAsLiteral(w + 1, h, 1, 0, w, h, EFFECT_FLAG_HORIZONTAL, options, progress,
                                              static_cast<uint32_t>(w + h)));
                    ++compared;
                }
            }
        }
    }
    RecordProperty("requests", compared);
}

// Pictures with nothing after their last byte (no guard, no padding: widths
// that are multiples of 4) and the rectangle in the last rows and columns:
// the vector and four-byte loads of the mirrored pixels must stop at the
// rectangle's edge. Under AddressSanitizer any read past it fails.
TEST(Differential, RectangleEndingAtTheLastByte) {
    std::mt19937 rng(41);
    int compared = 0;
    for (int i = 0; i < 600; ++i) {
        const int32_t width = 4 * (1 + Below(rng, 40)), rows = 1 + Below(rng, 40);
        const int32_t w = 1 + Below(rng, width), h = 1 + Below(rng, rows);
        const int32_t x = width - w, y = rows - h;
        const int32_t stride = 3 * width;
        const size_t bytes = static_cast<size_t>(stride) * rows;
        std::vector<uint8_t> from(bytes), to(bytes), out(bytes), expected(bytes);
        for (auto* v : {&from, &to, &out}) testing_support::FillNoise(*v, rng());
        expected = out;
        uint8_t header[PICTURE_HEADER_SIZE] = {};
        testing_support::SetHeaderWidth(header, width);
        EffRequest request{};
        request.pictureHeader = header;
        request.fromBits = from.data();
        request.toBits = to.data();
        request.effectFlags = i % 2 ? EFFECT_FLAG_HORIZONTAL : EFFECT_FLAG_VERTICAL;
        request.options = static_cast<uint8_t>((i / 2) % 2);
        request.progress = static_cast<float>(1 + Below(rng, 999)) / 1000.0f;
        request.rectX = x;
        request.rectY = y;
        request.rectWidth = w;
        request.rectHeight = h;
        EffRequest model = request;
        request.outBits = out.data();
        model.outBits = expected.data();
        ASSERT_EQ(Module().apply(1, &request), 1);
        literal::ApplyEffect(1, &model);
        ASSERT_EQ(out, expected) << width << "x" << rows << " rect " << x << "," << y << " " << w << "x" << h
                                 << " flags " << request.effectFlags << " progress " << request.progress;
        ++compared;
    }
    RecordProperty("requests", compared);
}

// RollPiece on pieces that fill pictures with nothing after their last byte,
// through whole rolls in small steps: the mirrored back side reaches the
// piece's last column at some step of every roll, and its vector loads must
// stop there. Under AddressSanitizer any read past the piece fails.
TEST(Differential, PiecesFillingExactPictures) {
    int compared = 0;
    for (int32_t type = 1; type <= 4; ++type) {
        for (int32_t n : {4, 8, 12, 40, 64, 100, 256}) {
            const int32_t w = type <= 2 ? n : 8, h = type <= 2 ? 8 : n;
            const int32_t stride = 3 * w;
            const size_t bytes = static_cast<size_t>(stride) * h;
            std::vector<uint8_t> a(bytes), b(bytes), out(bytes), expected(bytes);
            testing_support::FillNoise(a, static_cast<uint64_t>(n * 4 + type) * 2);
            testing_support::FillNoise(b, static_cast<uint64_t>(n * 4 + type) * 2 + 1);
            const double factor = type <= 2 ? 0.305 : 0.405;
            for (int step = 0; step <= 400; ++step) {
                const float percent = static_cast<float>(step) / 4.0f;
                std::fill(out.begin(), out.end(), uint8_t{0x11});
                std::fill(expected.begin(), expected.end(), uint8_t{0x11});
                literal::RollPiece(a.data(), b.data(), expected.data(), w, h, 0, 0, 3, 1, percent, type, factor,
                                   stride);
                quadroll::RollPiece(a.data(), b.data(), out.data(), w, h, 0, 0, 3, 1, percent, type, factor,
                                    stride);
                ASSERT_EQ(out, expected) << "type " << type << " piece " << w << "x" << h << " percent " << percent;
                ++compared;
            }
        }
    }
    RecordProperty("pieces", compared);
}

}  // namespace
