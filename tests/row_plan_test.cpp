// Row plans drawn as planned, with and without the vector runs cut out of
// their gathers: random rows of blocks and gathers (sources stepping back,
// forward, skipping, or anywhere), spans allocated to their exact size,
// gathers at the very end of the plan and plans with a gap, each against the
// bytes the Add calls name, with guard bytes around the row.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "render/row_runs.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/noise.h"

namespace {

constexpr int32_t kGuard = 48;

uint8_t Plain(uint8_t v, int amount) { return v > amount ? static_cast<uint8_t>(v - amount) : 0; }

struct Row {
    std::vector<uint8_t> expect;
    std::vector<bool> covered;
};

// One random plan: its sources live in `spans`, so they outlive it.
struct RandomPlan {
    explicit RandomPlan(const quadroll::KernelSet& set) : plan(std::make_unique<quadroll::RowPlan>(set)) {}
    std::unique_ptr<quadroll::RowPlan> plan;
    std::vector<std::vector<uint8_t>> spans;
    Row row;
    int32_t rowBytes = 0;
};

void Build(std::mt19937& rng, RandomPlan* r) {
    r->plan->Clear();
    r->spans.clear();
    r->spans.reserve(64);
    r->rowBytes = 3 * (40 + static_cast<int32_t>(rng() % 400));
    r->row.expect.assign(static_cast<size_t>(r->rowBytes), 0);
    r->row.covered.assign(static_cast<size_t>(r->rowBytes), false);
    const bool withGap = rng() % 8 == 0;
    const bool endsInGather = rng() % 2 == 0;
    int32_t out = 3 * static_cast<int32_t>(rng() % 3);
    auto fill = [&](std::vector<uint8_t>& v) { testing_support::FillNoiseWithEnds(v, rng()); };
    while (out < r->rowBytes) {
        if (withGap && rng() % 6 == 0) out += 3;  // a pixel no run writes
        if (out >= r->rowBytes) break;
        const int32_t room = (r->rowBytes - out) / 3;
        const bool last = room <= 24;
        if (!last && rng() % 3 == 0) {
            const int32_t pixels = 1 + static_cast<int32_t>(rng() % (room < 40 ? room : 40));
            std::vector<uint8_t>& src = r->spans.emplace_back(static_cast<size_t>(3 * pixels));
            fill(src);
            const uint8_t darken = rng() % 2 ? 0 : static_cast<uint8_t>(rng() % 31);
            ASSERT_TRUE(r->plan->AddBlock(src.data(), out, pixels, darken));
            for (int32_t i = 0; i < 3 * pixels; ++i) {
                r->row.expect[static_cast<size_t>(out + i)] = Plain(src[static_cast<size_t>(i)], darken);
                r->row.covered[static_cast<size_t>(out + i)] = true;
            }
            out += 3 * pixels;
            continue;
        }
        // A gather of one span: its pixels step by -5 .. +1, or land anywhere.
        const int32_t pixels = last && endsInGather ? room : 1 + static_cast<int32_t>(rng() % (room < 60 ? room : 60));
        const int32_t spanPixels = 6 + static_cast<int32_t>(rng() % 200);
        std::vector<uint8_t>& span = r->spans.emplace_back(static_cast<size_t>(3 * spanPixels + (rng() % 2)));
        fill(span);
        const int32_t spanBytes = static_cast<int32_t>(span.size());
        const bool anywhere = rng() % 4 == 0;
        int32_t pixel = static_cast<int32_t>(rng() % spanPixels);
        for (int32_t i = 0; i < pixels; ++i) {
            if (anywhere) {
                pixel = static_cast<int32_t>(rng() % spanPixels);
            } else {
                pixel += static_cast<int32_t>(rng() % 7) - 5;
                if (pixel < 0) pixel = spanPixels - 1;
                if (pixel >= spanPixels) pixel = 0;
            }
            const uint8_t darken = static_cast<uint8_t>(rng() % 31);
            ASSERT_TRUE(r->plan->AddGather(span.data(), spanBytes, out, 3 * pixel, darken));
            for (int32_t b = 0; b < 3; ++b) {
                r->row.expect[static_cast<size_t>(out + b)] = Plain(span[static_cast<size_t>(3 * pixel + b)], darken);
                r->row.covered[static_cast<size_t>(out + b)] = true;
            }
            out += 3;
        }
    }
}

void ExpectDrawn(const quadroll::RowPlan& plan, const Row& expected, int32_t rowBytes, int trial, const char* how) {
    std::vector<uint8_t> dst(static_cast<size_t>(kGuard + rowBytes + kGuard), 0xA5);
    uint8_t* row = dst.data() + kGuard;
    quadroll::DrawRuns(plan, row, 0);
    for (int32_t i = -kGuard; i < rowBytes + kGuard; ++i) {
        const bool covered = i >= 0 && i < rowBytes && expected.covered[static_cast<size_t>(i)];
        const uint8_t want = covered ? expected.expect[static_cast<size_t>(i)] : 0xA5;
        ASSERT_EQ(row[i], want) << how << ", trial " << trial << ", byte " << i << (covered ? "" : " (not planned)");
    }
}

using RowPlanTest = testing_support::PerKernelSet;

TEST_P(RowPlanTest, DrawsWhatWasAddedWithAndWithoutVectorRuns) {
    std::mt19937 rng(5);
    RandomPlan r(Set());
    int shuffleRuns = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        Build(rng, &r);
        if (HasFatalFailure()) return;
        ExpectDrawn(*r.plan, r.row, r.rowBytes, trial, "as added");
        // Either order: the renderer cuts shuffles first.
        if (trial % 2 == 0) {
            r.plan->FindShuffles();
            ExpectDrawn(*r.plan, r.row, r.rowBytes, trial, "with shuffles");
            r.plan->FindMirrors();
        } else {
            r.plan->FindMirrors();
            ExpectDrawn(*r.plan, r.row, r.rowBytes, trial, "with mirrors");
            r.plan->FindShuffles();
        }
        ExpectDrawn(*r.plan, r.row, r.rowBytes, trial, "with shuffles and mirrors");
        for (int32_t i = 0; i < r.plan->runCount; ++i) {
            if (r.plan->runs[i].kind == quadroll::RunKind::kShuffle) ++shuffleRuns;
        }
    }
    // Where the set has the shuffle, the cut must actually happen.
    if (Set().shuffle != nullptr) {
        EXPECT_GT(shuffleRuns, 1000);
    } else {
        EXPECT_EQ(shuffleRuns, 0);
    }
}

// The mirror finder on single stretches of gathered pixels: only sources
// stepping back exactly one pixel, at least kMinMirror of them, become a
// mirror run; every other step stays gathered. Each stretch is drawn and
// compared with the bytes its Add calls name.
TEST_P(RowPlanTest, MirrorFinderTakesOnlyStretchesSteppingBackOnePixel) {
    struct Stretch {
        int32_t step;          // source pixels from one output pixel to the next
        int32_t pixels;
        int32_t mirrorPixels;  // how many of them the finder must take
    };
    static_assert(quadroll::RowPlan::kMinMirror == 8);
    const Stretch stretches[] = {{-1, 8, 8}, {-1, 7, 0}, {-1, 20, 20}, {-2, 20, 0}, {+1, 20, 0}};
    std::mt19937 rng(11);
    for (const Stretch& s : stretches) {
        constexpr int32_t kSpanPixels = 64;
        std::vector<uint8_t> span(3 * kSpanPixels);
        testing_support::FillNoise(span, rng());
        quadroll::RowPlan plan(Set());
        Row row{std::vector<uint8_t>(static_cast<size_t>(3 * s.pixels)), std::vector<bool>(3 * s.pixels, true)};
        int32_t pixel = s.step < 0 ? kSpanPixels - 2 : 1;
        for (int32_t i = 0; i < s.pixels; ++i, pixel += s.step) {
            const auto darken = static_cast<uint8_t>(rng() % 31);
            ASSERT_TRUE(plan.AddGather(span.data(), 3 * kSpanPixels, 3 * i, 3 * pixel, darken));
            for (int32_t b = 0; b < 3; ++b) row.expect[3 * i + b] = Plain(span[3 * pixel + b], darken);
        }
        plan.FindMirrors();
        int32_t mirrored = 0;
        for (int32_t r = 0; r < plan.runCount; ++r) {
            const quadroll::RowRun& run = plan.runs[r];
            if (run.kind != quadroll::RunKind::kMirror) continue;
            mirrored += run.pixels;
            for (int32_t i = 0; i < run.pixels; ++i) {
                ASSERT_EQ(plan.gather[run.first + i].sourceByte, plan.gather[run.first].sourceByte - 3 * i)
                    << "step " << s.step << " x " << s.pixels << ": a mirror run whose sources do not step back";
            }
        }
        EXPECT_EQ(mirrored, s.mirrorPixels) << "step " << s.step << " x " << s.pixels;
        ExpectDrawn(plan, row, 3 * s.pixels, s.step * 100 + s.pixels, "one stretch");
    }
}

INSTANTIATE_TEST_SUITE_P(KernelSets, RowPlanTest, ::testing::ValuesIn(testing_support::KernelSetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
