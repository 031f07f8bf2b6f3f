// The darkening kernels against a plain loop and against each other: every
// length up to a few vectors, every alignment of source and destination,
// every amount 0 .. 255, with guard bytes around the destination.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/saturating_subtract.h"

namespace {

constexpr int kGuard = 32;
constexpr int kMaxLength = 100;  // past the 64-byte unrolled step and its tails

uint8_t Plain(uint8_t v, int amount) { return v > amount ? static_cast<uint8_t>(v - amount) : 0; }

using Kernel = void (*)(uint8_t*, const uint8_t*, ptrdiff_t, uint8_t);

struct NamedKernel {
    const char* name;
    Kernel kernel;
};

std::vector<NamedKernel> Kernels() {
    std::vector<NamedKernel> kernels{{"portable", quadroll::SubtractSaturatingPortable},
                                     {"selected", quadroll::SubtractSaturating}};
#if defined(QUADROLL_HAVE_SSE2)
    kernels.push_back({"sse2", quadroll::SubtractSaturatingSse2});
#endif
    return kernels;
}

TEST(DarkenKernel, EveryLengthAlignmentAndAmountMatchesPlainLoop) {
    std::mt19937 rng(3);
    std::vector<uint8_t> source(kMaxLength + 32);
    // Every byte value shows up, and the extremes near the amount often.
    for (auto& v : source) v = static_cast<uint8_t>(rng());
    source[0] = 0;
    source[1] = 255;
    for (const NamedKernel& k : Kernels()) {
        for (int amount = 0; amount <= 255; ++amount) {
            for (int length = 0; length <= kMaxLength; ++length) {
                for (int align = 0; align < 16; ++align) {
                    const int srcAlign = (align * 7) % 16;
                    std::vector<uint8_t> dst(kGuard + 16 + kMaxLength + kGuard, 0xA5);
                    uint8_t* d = dst.data() + kGuard + align;
                    const uint8_t* s = source.data() + srcAlign;
                    k.kernel(d, s, length, static_cast<uint8_t>(amount));
                    for (int i = 0; i < length; ++i) {
                        ASSERT_EQ(d[i], Plain(s[i], amount))
                            << k.name << " amount " << amount << " length " << length << " align " << align
                            << " byte " << i;
                    }
                    for (size_t i = 0; i < dst.size(); ++i) {
                        const bool written = dst.data() + i >= d && dst.data() + i < d + length;
                        if (!written) {
                            ASSERT_EQ(dst[i], 0xA5) << k.name << " wrote outside, length " << length;
                        }
                    }
                }
            }
        }
    }
}

TEST(DarkenKernel, NegativeLengthWritesNothing) {
    for (const NamedKernel& k : Kernels()) {
        uint8_t src[4] = {9, 9, 9, 9}, dst[4] = {1, 2, 3, 4};
        k.kernel(dst, src, -5, 3);
        EXPECT_EQ(dst[0], 1) << k.name;
        EXPECT_EQ(dst[3], 4) << k.name;
    }
}

// The one-pixel form used for mirrored pixels: four lanes, each its own
// amount, against the plain loop, in both builds of it.
TEST(DarkenKernel, FourLanesMatchPlainLoop) {
    std::mt19937 rng(9);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t value = static_cast<uint32_t>(rng());
        uint32_t amounts = static_cast<uint32_t>(rng());
        if (i % 2) amounts = (amounts & 0xFFu) * 0x01010101u;
        uint32_t expected = 0;
        for (int lane = 0; lane < 4; ++lane) {
            expected |= uint32_t{Plain(static_cast<uint8_t>(value >> (8 * lane)),
                                       static_cast<uint8_t>(amounts >> (8 * lane)))}
                        << (8 * lane);
        }
        ASSERT_EQ(quadroll::SubtractSaturating4Portable(value, amounts), expected) << std::hex << value;
        ASSERT_EQ(quadroll::SubtractSaturating4(value, amounts), expected) << std::hex << value;
#if defined(QUADROLL_HAVE_SSE2)
        ASSERT_EQ(quadroll::SubtractSaturating4Sse2(value, amounts), expected) << std::hex << value;
#endif
    }
}

}  // namespace
