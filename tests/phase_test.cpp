// Where a progress value lands: phase, moving quarter's percent, and the
// float patterns at the bounds.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "render/phase.h"

namespace {

// Bit patterns let the cases name an exact neighbour of a bound, a denormal or a NaN, which
// decimal literals would hide.
float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// A case with phase 0 leaves percent unchecked. The name also becomes the gtest name suffix, so it
// must be unique in the list and hold only letters, digits and underscores.
struct PhaseCase {
    const char* name;
    float progress;
    bool reverse;
    float framePercent;  // expected, compared bit for bit
    int32_t phase;
    float percent;       // expected when phase > 0
    friend void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }
};

class PhaseTest : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseTest, LandsInItsPhase) {
    const PhaseCase& c = GetParam();
    const float framePercent = quadroll::FramePercent(c.progress, c.reverse);
    // Comparing patterns allows no rounding difference and tells -0.0 from 0.0, which a float
    // comparison would not.
    EXPECT_EQ(std::bit_cast<uint32_t>(framePercent), std::bit_cast<uint32_t>(c.framePercent))
        << framePercent;
    const int32_t phase = quadroll::ChoosePhase(framePercent);
    EXPECT_EQ(phase, c.phase);
    // Phase 0 means that no quarter is rolling, so there is no percent to ask for.
    if (phase > 0) {
        const float percent = quadroll::PhasePercent(framePercent, phase);
        EXPECT_EQ(std::bit_cast<uint32_t>(percent), std::bit_cast<uint32_t>(c.percent)) << percent;
    }
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// Each phase covers 25 points of the frame's percent, stretched by 4 for its quarter. For
// reverse_tenth, 100 - 10 = 90 falls in phase 4 and (90 - 75) * 4 = 60. Progress 0.25 still ends
// phase 1 at 100, while the next float gives about 25.0000038, hence phase 2 at 0.0000153.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PhaseTest,
    ::testing::Values(
        PhaseCase{"road_of_one_frame", 0.3f, false, 30.000001907348633f, 2, 20.00000762939453f},
        PhaseCase{"quarter", 0.25f, false, 25.0f, 1, 100.0f},
        PhaseCase{"half", 0.5f, false, 50.0f, 2, 100.0f},
        PhaseCase{"three_quarters", 0.75f, false, 75.0f, 3, 100.0f},
        PhaseCase{"just_after_quarter", FromBits(0x3E800001u), false, FromBits(0x41C80002u), 2, 1.52587890625e-05f},
        PhaseCase{"last_below_one", 0.99999994f, false, 99.99999237060547f, 4, 99.99996948242188f},
        PhaseCase{"smallest_denormal", FromBits(1), false, FromBits(0x64u), 1, FromBits(0x190u)},
        PhaseCase{"reverse_tenth", 0.1f, true, 90.0f, 4, 60.0f},
        PhaseCase{"reverse_three_quarters", 0.75f, true, 25.0f, 1, 100.0f},
        PhaseCase{"reverse_smallest_denormal", FromBits(1), true, 100.0f, 4, 100.0f},
        PhaseCase{"beyond_end", 1.5f, false, 150.0f, 0, 0.0f},
        PhaseCase{"reverse_beyond_end", 1.5f, true, -50.0f, 1, -200.0f},
        PhaseCase{"next_after_one", FromBits(0x3F800001u), false, FromBits(0x42C80002u), 0, 0.0f},
        PhaseCase{"negative", -0.5f, false, -50.0f, 1, -200.0f},
        PhaseCase{"plus_infinity", kInf, false, kInf, 0, 0.0f},
        PhaseCase{"minus_infinity", -kInf, false, -kInf, 1, -kInf},
        PhaseCase{"reverse_plus_infinity", kInf, true, -kInf, 1, -kInf}),
    [](const auto& info) { return std::string(info.param.name); });

// Float comparisons with a NaN are all false and could not separate these two. Read as signed
// integers, the first pattern is negative and lands in phase 1, the second lies above the pattern
// of 100 and gives 0.
TEST(ChoosePhase, NaNsFollowTheirSignBit) {
    EXPECT_EQ(quadroll::ChoosePhase(FromBits(0xFFC00000u)), 1);
    EXPECT_EQ(quadroll::ChoosePhase(FromBits(0x7FC00000u)), 0);
    EXPECT_EQ(quadroll::ChoosePhase(FromBits(0x80000000u)), 1);  // -0.0
}

// The patterns are 25, 50, 75 and 100. Adding 1 to a positive float's pattern gives the next
// larger float, so each bound is tested with no gap above it.
TEST(ChoosePhase, ValueAtABoundBelongsToTheLowerPhase) {
    const uint32_t bounds[4] = {0x41C80000u, 0x42480000u, 0x42960000u, 0x42C80000u};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quadroll::ChoosePhase(FromBits(bounds[i])), i + 1);
        EXPECT_EQ(quadroll::ChoosePhase(FromBits(bounds[i] + 1)), i == 3 ? 0 : i + 2);
    }
}

}  // namespace
