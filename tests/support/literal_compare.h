// literal_compare.h - one request drawn by a renderer under test and by the
// literal renderer, compared byte for byte (header only).
//
// Both draw into pictures with guards and row padding whose outputs start
// different: inside the rectangle every byte must come out as the literal
// renderer's, outside it no byte may change, and the sources stay as they
// were.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/reference/literal_renderer.h"
#include "render/roll_piece.h"
#include "tests/support/picture_set.h"
#include "tests/support/random_placement.h"

namespace testing_support {

// Whether byte o of a picture with guards lies in the rectangle.
QUADROLL_TEST_PLUMBING inline bool Inside(const PictureSet& set, size_t o, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (o < size_t{kGuard} || o >= kGuard + set.pictureBytes()) return false;
    const size_t p = o - kGuard;
    const auto row = static_cast<int32_t>(p / set.stride), byte = static_cast<int32_t>(p % set.stride);
    return row >= y && row < y + h && byte >= 3 * x && byte < 3 * (x + w);
}

struct Placed {
    int32_t width, rows;  // the pictures
    int32_t x, y, w, h;   // the rectangle
};

// Bytes of `fast` that differ from `model` inside the rectangle, and from
// `before` outside it.
struct Differences {
    size_t wrong = 0, strays = 0;
};
QUADROLL_TEST_PLUMBING inline Differences Compare(const PictureSet& fast, const PictureSet& model,
                                                  const std::vector<uint8_t>& before, const Placed& at) {
    Differences d;
    for (size_t o = 0; o < fast.out.size(); ++o) {
        const bool inside = Inside(fast, o, at.x, at.y, at.w, at.h);
        if (inside && fast.out[o] != model.out[o]) ++d.wrong;
        if (!inside && fast.out[o] != before[o]) ++d.strays;
    }
    return d;
}

// `apply` and the literal renderer on one request. *differing, when given,
// receives the count of differing bytes inside the rectangle.
inline testing::AssertionResult SameAsLiteral(vxDLLApplyEffectFn apply, const Placed& at, uint32_t flags,
                                              uint8_t options, float progress, uint32_t seed,
                                              size_t* differing = nullptr) {
    PictureSet fast(at.width, at.rows, seed), model(at.width, at.rows, seed);
    FillNoise(model.out, ~seed);
    const auto from = fast.from, to = fast.to, before = fast.out;
    const EffRequest a = fast.Request(progress, flags, options, at.x, at.y, at.w, at.h);
    const EffRequest b = model.Request(progress, flags, options, at.x, at.y, at.w, at.h);
    if (apply(1, &a) != 1) return testing::AssertionFailure() << "result not 1";
    literal::ApplyEffect(1, &b);
    const auto [wrong, strays] = Compare(fast, model, before, at);
    if (differing != nullptr) *differing = wrong;
    if (wrong + strays != 0 || fast.from != from || fast.to != to) {
        return testing::AssertionFailure()
               << wrong << " bytes differ, " << strays << " written outside, sources "
               << (fast.from == from && fast.to == to ? "intact" : "CHANGED") << "; picture " << at.width << "x"
               << at.rows << ", rect " << at.x << "," << at.y << " " << at.w << "x" << at.h << ", flags "
               << std::hex << flags << ", options " << int(options) << ", progress bits "
               << std::bit_cast<uint32_t>(progress);
    }
    return testing::AssertionSuccess();
}

// Random frame number i: mostly small pictures, every tenth up to 400 pixels
// a side, every third rectangle reaching the far corner, either style and
// direction, some progress values any bit pattern.
inline testing::AssertionResult RandomFrameSameAsLiteral(vxDLLApplyEffectFn apply, std::mt19937& rng, int i) {
    const int32_t limit = i % 10 == 0 ? 400 : 60;
    const Placement p = RandomPlacement(rng, limit, i % 3 == 0);
    const uint32_t flags = i % 2 ? EFFECT_FLAG_HORIZONTAL : EFFECT_FLAG_VERTICAL;
    const uint8_t options = static_cast<uint8_t>(rng() & 1);
    const float progress = i % 8 == 0 ? std::bit_cast<float>(static_cast<uint32_t>(rng()))
                                      : static_cast<float>(rng() % 100001) / 100000.0f;
    return SameAsLiteral(apply, {p.width, p.rows, p.x, p.y, p.w, p.h}, flags, options, progress,
                         static_cast<uint32_t>(i));
}

// A random piece of a random picture, every roll type and any percent,
// drawn by RollPiece and by the literal renderer on the same noise.
inline testing::AssertionResult RandomPieceSameAsLiteral(std::mt19937& rng) {
    const int32_t picW = 1 + Below(rng, 200), picH = 1 + Below(rng, 60);
    const int32_t stride = PICTURE_STRIDE(picW);
    const int32_t col = Below(rng, picW), row = Below(rng, picH);
    const int32_t w = Below(rng, picW - col + 1), h = Below(rng, picH - row + 1);
    const int32_t type = 1 + Below(rng, 4);
    const float percent = static_cast<float>(rng() % 100001) / 1000.0f;
    const size_t bytes = static_cast<size_t>(stride) * picH;
    std::vector<uint8_t> a(bytes), b(bytes), out(bytes);
    for (auto* v : {&a, &b, &out}) FillNoise(*v, rng());
    std::vector<uint8_t> expected = out;
    const double factor = type <= 2 ? 0.305 : 0.405;
    literal::RollPiece(a.data(), b.data(), expected.data(), w, h, col, row, 3, 1, percent, type, factor, stride);
    quadroll::RollPiece(a.data(), b.data(), out.data(), w, h, col, row, 3, 1, percent, type, factor, stride);
    if (out == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "piece " << w << "x" << h << " at " << col << "," << row << " type "
                                       << type << " percent " << percent;
}

// `count` random frames, then pieces, from one seed: what every renderer
// build or kernel set runs against the literal renderer. Stops at the first
// that differs and names it.
inline testing::AssertionResult RandomFramesSameAsLiteral(vxDLLApplyEffectFn apply, uint32_t seed, int count) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        testing::AssertionResult same = RandomFrameSameAsLiteral(apply, rng, i);
        if (!same) return same << " (frame " << i << ")";
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult RandomPiecesSameAsLiteral(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        testing::AssertionResult same = RandomPieceSameAsLiteral(rng);
        if (!same) return same << " (piece " << i << ")";
    }
    return testing::AssertionSuccess();
}

}  // namespace testing_support
