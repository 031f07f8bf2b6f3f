// The floating-point control state belongs to the host: both exports must
// hand it back as they found it, whatever the host had set. Only the control
// bits are compared; the status flags are the computation's to raise, and
// what a frame looks like under an odd rounding mode is the host's business.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "tests/support/module_loader.h"
#include "tests/support/picture_set.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>

namespace {

using testing_support::Module;
using testing_support::PictureSet;

// MXCSR: bits 0-5 are status flags, bits 6-15 control (DAZ, the six masks,
// rounding, FTZ).
constexpr uint32_t kMxcsrControl = 0xFFC0u;

struct ControlState {
    uint32_t mxcsr;
#if defined(__i386__)
    uint16_t x87;
#endif
};

ControlState Read() {
    ControlState s{};
    s.mxcsr = _mm_getcsr() & kMxcsrControl;
#if defined(__i386__)
    __asm__ volatile("fnstcw %0" : "=m"(s.x87));
#endif
    return s;
}

void Write(uint32_t mxcsr, uint16_t x87) {
    _mm_setcsr(mxcsr);
#if defined(__i386__)
    __asm__ volatile("fldcw %0" : : "m"(x87));
#else
    (void)x87;
#endif
}

struct Environment {
    const char* name;
    uint32_t mxcsr;
    uint16_t x87;  // i686 only
    friend void PrintTo(const Environment& e, std::ostream* os) { *os << e.name; }
};

class FpEnvironmentTest : public ::testing::TestWithParam<Environment> {
protected:
    void SetUp() override {
        saved_ = _mm_getcsr();
        saved87_ = ReadX87();
    }
    void TearDown() override { Write(saved_, saved87_); }

    static uint16_t ReadX87() {
        uint16_t cw = 0x037F;
#if defined(__i386__)
        __asm__ volatile("fnstcw %0" : "=m"(cw));
#endif
        return cw;
    }

    // Runs `call` under the environment and returns the control state found
    // afterwards, with the environment restored for the test's own checks.
    template <typename Call>
    ControlState Under(const Environment& env, Call call) {
        Write(env.mxcsr, env.x87);
        const ControlState before = Read();
        call();
        const ControlState after = Read();
        Write(saved_, saved87_);
        EXPECT_EQ(before.mxcsr, env.mxcsr & kMxcsrControl) << "the environment did not take";
        return after;
    }

private:
    uint32_t saved_ = 0;
    uint16_t saved87_ = 0;
};

TEST_P(FpEnvironmentTest, ApplyEffectLeavesTheControlStateAlone) {
    const Environment& env = GetParam();
    // Frames that reach the roll (acos and the double geometry) in both
    // styles, and the two ends.
    const float progresses[] = {0.0f, 0.13f, 0.3f, 0.62f, 0.99999994f, 1.0f};
    for (uint32_t flags : {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL}) {
        for (float progress : progresses) {
            PictureSet set(37, 29, 9);
            const EffRequest request = set.Request(progress, flags, 0);
            int32_t result = 0;
            const ControlState after = Under(env, [&] { result = Module().apply(1, &request); });
            EXPECT_EQ(result, 1);
            EXPECT_EQ(after.mxcsr, env.mxcsr & kMxcsrControl) << "progress " << progress;
#if defined(__i386__)
            EXPECT_EQ(after.x87, env.x87) << "progress " << progress;
#endif
        }
    }
}

TEST_P(FpEnvironmentTest, GetEffInfoLeavesTheControlStateAlone) {
    const Environment& env = GetParam();
    EffInfo info;
    std::memset(&info, 0, sizeof info);
    int32_t result = 0;
    const ControlState after = Under(env, [&] { result = Module().describe(&info); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(after.mxcsr, env.mxcsr & kMxcsrControl);
#if defined(__i386__)
    EXPECT_EQ(after.x87, env.x87);
#endif
}

// Masks stay set for every exception a frame can raise (inexact from the
// arc cosine, invalid from comparisons); only exceptions no in-contract frame
// raises are unmasked, so a trap would itself be a finding.
INSTANTIATE_TEST_SUITE_P(
    HostSettings, FpEnvironmentTest,
    ::testing::Values(
        // Rounding to nearest, all masked: the usual state. x87: 64-bit
        // significand, nearest.
        Environment{"default", 0x1F80u, 0x037F},
        Environment{"toward_zero_ftz_daz", 0x1F80u | 0x6000u | 0x8000u | 0x0040u, 0x0F7F},
        Environment{"down", 0x1F80u | 0x2000u, 0x077F},
        Environment{"up_denormal_and_divide_unmasked", (0x1F80u & ~0x0300u) | 0x4000u, 0x0B7F},
        // x87 at 24-bit precision, the setting a host's graphics library may
        // leave behind.
        Environment{"nearest_ftz_single_precision_x87", 0x1F80u | 0x8000u, 0x007F}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif  // x86
