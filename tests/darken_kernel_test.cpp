// The kernels of every kernel set this processor runs, each against a plain
// loop: every length up to a few vectors, every alignment of source and
// destination, every amount 0 .. 255, with guard bytes around the
// destination. The block, mirror and gather kernels of both pixel forms
// (render/pixel_form.h) run through the same tests: a 4-byte pixel's
// fourth byte must come out 0xFF, its three colour bytes as a 3-byte
// pixel's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/gather_pixels.h"
#include "render/kernel_set.h"
#include "render/pixel_form.h"
#include "tests/support/kernel_sets.h"

namespace {

constexpr int kGuard = 32;
constexpr int kMaxLength = 100;  // past the 64-byte unrolled step and its tails

uint8_t Plain(uint8_t v, int amount) { return v > amount ? static_cast<uint8_t>(v - amount) : 0; }

// Each kernel of one job, named by its set, from every set the processor
// runs.
template <class Kernel>
struct NamedKernel {
    const char* name;
    Kernel kernel;
};

template <class Kernel>
std::vector<NamedKernel<Kernel>> KernelsOf(Kernel quadroll::KernelSet::*job) {
    std::vector<NamedKernel<Kernel>> kernels;
    for (const quadroll::KernelSet& set : quadroll::KernelSets()) {
        if (testing_support::ProcessorRuns(set) && set.*job != nullptr) kernels.push_back({set.name, set.*job});
    }
    return kernels;
}


// One pixel form's kernels, for the tests that run each form.
struct Form {
    const char* name;
    int32_t size;  // bytes per pixel
    quadroll::DarkenKernel quadroll::KernelSet::*darken;
    quadroll::MirrorKernel quadroll::KernelSet::*mirror;
    quadroll::GatherKernel quadroll::KernelSet::*gather;
};
const Form kForms[] = {
    {"3-byte", 3, &quadroll::KernelSet::darken, &quadroll::KernelSet::mirror, &quadroll::KernelSet::gather},
    {"4-byte", 4, &quadroll::KernelSet::darken4, &quadroll::KernelSet::mirror4, &quadroll::KernelSet::gather4},
};

// Byte i of a pixel run from source byte v: darkened, or 0xFF where it is
// a 4-byte pixel's fourth.
uint8_t Want(const Form& form, int32_t i, uint8_t v, int amount) {
    return form.size == 4 && i % 4 == 3 ? uint8_t{0xFF} : Plain(v, amount);
}

class PerForm : public ::testing::TestWithParam<Form> {};

TEST_P(PerForm, BlockKernelsMatchPlainLoopAtEveryLengthAlignmentAndAmount) {
    const Form& form = GetParam();
    std::mt19937 rng(3);
    std::vector<uint8_t> source(kMaxLength + 32);
    // Every byte value shows up, and the extremes near the amount often.
    for (auto& v : source) v = static_cast<uint8_t>(rng());
    source[0] = 0;
    source[1] = 255;
    for (const auto& k : KernelsOf(form.darken)) {
        for (int amount = 0; amount <= 255; ++amount) {
            // Whole pixels for the 4-byte kernels; any byte count for the others.
            for (int length = 0; length <= kMaxLength; length += form.size == 4 ? 4 : 1) {
                for (int align = 0; align < 16; ++align) {
                    const int srcAlign = (align * 7) % 16;
                    std::vector<uint8_t> dst(kGuard + 16 + kMaxLength + kGuard, 0xA5);
                    uint8_t* d = dst.data() + kGuard + align;
                    const uint8_t* s = source.data() + srcAlign;
                    k.kernel(d, s, length, static_cast<uint8_t>(amount));
                    for (int i = 0; i < length; ++i) {
                        ASSERT_EQ(d[i], Want(form, i, s[i], amount))
                            << k.name << " " << form.name << " amount " << amount << " length " << length << " align " << align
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

TEST_P(PerForm, BlockKernelsWriteNothingForANegativeLength) {
    for (const auto& k : KernelsOf(GetParam().darken)) {
        uint8_t src[4] = {9, 9, 9, 9}, dst[4] = {1, 2, 3, 4};
        k.kernel(dst, src, -5, 3);
        EXPECT_EQ(dst[0], 1) << k.name;
        EXPECT_EQ(dst[3], 4) << k.name;
    }
}

// The one-pixel form the portable gather uses: four lanes, each its own
// amount, against the plain loop.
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
        ASSERT_EQ(quadroll::SubtractSaturating4_C(value, amounts), expected) << std::hex << value;
    }
}

// The mirrored-pixel kernels, each forced directly, against a plain loop:
// every run length up to several vectors, the sources at the very start or
// end of a span allocated to its exact size (so a sanitized build sees any
// read past it), every destination alignment, every amount value spread
// over the bytes, guard bytes around the destination.
TEST_P(PerForm, MirrorKernelsMatchPlainLoopAtEveryLengthPlacementAlignmentAndAmount) {
    const Form& form = GetParam();
    const int32_t size = form.size;
    constexpr int kMaxPixels = 40;
    std::mt19937 rng(17);
    const auto kernels = KernelsOf(form.mirror);
    for (int pixels = 0; pixels <= kMaxPixels; ++pixels) {
        // Slack pixels below the lowest source and above the highest.
        for (const auto& [below, above] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}, std::pair{2, 7}}) {
            // A 3-byte span may end a byte past a pixel; a 4-byte one ends on one.
            const int32_t spanBytes = size * (below + pixels + above) + (above > 0 && size == 3 ? 1 : 0);
            std::vector<uint8_t> span(static_cast<size_t>(spanBytes));
            for (auto& v : span) v = static_cast<uint8_t>(rng() % 4 == 0 ? (rng() % 2 ? 0 : 255) : rng());
            const int32_t top = size * (below + pixels - 1);
            for (int base = 0; base < 256; base += 3) {
                // Exactly the readable amounts the contract names.
                std::vector<uint8_t> amounts(static_cast<size_t>(size * pixels + 16));
                for (size_t j = 0; j < amounts.size(); ++j) amounts[j] = static_cast<uint8_t>(base + 101 * j);
                for (const auto& k : kernels) {
                    for (int align = 0; align < 16; ++align) {
                        std::vector<uint8_t> dst(kGuard + 16 + 4 * kMaxPixels + kGuard, 0xA5);
                        uint8_t* d = dst.data() + kGuard + align;
                        k.kernel(d, span.data(), spanBytes, top, pixels, amounts.data());
                        for (int i = 0; i < pixels; ++i) {
                            for (int b = 0; b < size; ++b) {
                                ASSERT_EQ(d[size * i + b], Want(form, b, span[static_cast<size_t>(top - size * i + b)],
                                                                amounts[static_cast<size_t>(size * i + b)]))
                                    << k.name << " " << form.name << " pixels " << pixels << " below " << below << " above " << above
                                    << " base " << base << " align " << align << " pixel " << i;
                            }
                        }
                        for (size_t i = 0; i < dst.size(); ++i) {
                            const bool written = dst.data() + i >= d && dst.data() + i < d + size * pixels;
                            if (!written) {
                                ASSERT_EQ(dst[i], 0xA5) << k.name << " wrote outside, pixels " << pixels;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The gather kernels against a plain loop: one to forty pixels whose
// sources lie anywhere in a span allocated to its exact size, the last
// pixel of the span among them often (it may read only three bytes), every
// amount, guard bytes around the destination; `wide` passed exactly when
// every pixel has a fourth byte inside the span.
TEST_P(PerForm, GatherKernelsMatchPlainLoopOnRandomPixels) {
    const Form& form = GetParam();
    const int32_t size = form.size;
    const auto kernels = KernelsOf(form.gather);
    std::mt19937 rng(31);
    for (int trial = 0; trial < 4000; ++trial) {
        const int32_t spanPixels = 1 + static_cast<int32_t>(rng() % 30);
        const int32_t spanBytes = size * spanPixels + (size == 3 ? static_cast<int32_t>(rng() % 2) : 0);
        std::vector<uint8_t> span(static_cast<size_t>(spanBytes));
        for (auto& v : span) v = static_cast<uint8_t>(rng() % 4 == 0 ? (rng() % 2 ? 0 : 255) : rng());
        std::vector<quadroll::GatherPixel> pixels(1 + rng() % 40);
        bool wide = true;
        for (auto& p : pixels) {
            const int32_t pixel = rng() % 3 == 0 ? spanPixels - 1 : static_cast<int32_t>(rng() % spanPixels);
            p.sourceByte = size * pixel;
            p.amount4 = quadroll::GatherAmount(size, static_cast<uint8_t>(rng() % 256));
            if (p.sourceByte + 4 > spanBytes) wide = false;
        }
        const auto count = static_cast<int32_t>(pixels.size());
        for (const auto& [name, kernel] : kernels) {
            const int align = static_cast<int>(rng() % 16);
            std::vector<uint8_t> dst(kGuard + 16 + 4 * pixels.size() + kGuard, 0xA5);
            uint8_t* d = dst.data() + kGuard + align;
            kernel(d, span.data(), spanBytes, pixels.data(), count, wide);
            for (int32_t i = 0; i < count; ++i) {
                uint8_t amount[4];
                std::memcpy(amount, &pixels[i].amount4, 4);
                for (int32_t b = 0; b < size; ++b) {
                    ASSERT_EQ(d[size * i + b], Want(form, b, span[static_cast<size_t>(pixels[i].sourceByte + b)],
                                                    amount[0]))
                        << name << " " << form.name << " trial " << trial << " pixel " << i;
                }
            }
            for (size_t i = 0; i < dst.size(); ++i) {
                const uint8_t* p = dst.data() + i;
                if (p < d || p >= d + size * count) {
                    ASSERT_EQ(dst[i], 0xA5) << name << " wrote outside, trial " << trial;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PerForm, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return info.param.size == 3 ? "ThreeBytes" : "FourBytes"; });

// The grouped-pixel kernels against a plain loop: random groups of one to
// the most pixels a group holds, whose sources lie anywhere in their window
// (16 or 64 bytes), in any order, some loads at the very start or end of a
// span allocated to its exact size, every amount, guard bytes around the
// destination. A kernel may also write the `past` bytes after the last
// group, never anything before or beyond.
template <class Group, class Kernel>
void ExpectGroupsMatchPlainLoop(const std::vector<NamedKernel<Kernel>>& kernels, int32_t window, int32_t maxPixels,
                                int32_t past) {
    std::mt19937 rng(23);
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t spanBytes = window + static_cast<int32_t>(rng() % 80);
        std::vector<uint8_t> span(static_cast<size_t>(spanBytes));
        for (auto& v : span) v = static_cast<uint8_t>(rng() % 4 == 0 ? (rng() % 2 ? 0 : 255) : rng());
        std::vector<Group> groups(1 + rng() % 12);
        int32_t total = 0;
        for (auto& g : groups) {
            const int32_t edge = static_cast<int32_t>(rng() % 3);
            const int32_t load = edge == 0   ? 0
                                 : edge == 1 ? spanBytes - window
                                             : static_cast<int32_t>(rng() % (spanBytes - window + 1));
            const int32_t bytes = 3 * (1 + static_cast<int32_t>(rng() % maxPixels));
            g.where = static_cast<uint32_t>(load) << 8 | static_cast<uint32_t>(bytes);
            for (int32_t b = 0; b < window; ++b) {
                g.order[b] = b < bytes ? static_cast<uint8_t>(b % 3 == 0 ? rng() % (window - 2) : g.order[b - 1] + 1)
                                       : 0x80;
                g.amounts[b] = b < bytes ? static_cast<uint8_t>(b % 3 == 0 ? rng() : g.amounts[b - 1]) : 0;
            }
            total += bytes;
        }
        for (const auto& [name, kernel] : kernels) {
            const int align = static_cast<int>(rng() % 64);
            std::vector<uint8_t> dst(kGuard + 64 + static_cast<size_t>(total) + 64 + kGuard, 0xA5);
            uint8_t* d = dst.data() + kGuard + align;
            kernel(d, span.data(), groups.data(), static_cast<int32_t>(groups.size()));
            int32_t o = 0;
            for (const auto& g : groups) {
                for (int32_t b = 0; b < g.Bytes(); ++b) {
                    ASSERT_EQ(d[o + b], Plain(span[static_cast<size_t>(g.Load() + g.order[b])], g.amounts[b]))
                        << name << " trial " << trial << " byte " << o + b;
                }
                o += g.Bytes();
            }
            for (size_t i = 0; i < dst.size(); ++i) {
                const uint8_t* p = dst.data() + i;
                if (p < d || p >= d + total + past) {
                    ASSERT_EQ(dst[i], 0xA5) << name << " wrote outside, trial " << trial;
                }
            }
        }
    }
}

TEST(ShuffleKernel, RandomGroupsMatchPlainLoop) {
    ExpectGroupsMatchPlainLoop<quadroll::ShuffleGroup>(KernelsOf(&quadroll::KernelSet::shuffle), 16,
                                                       quadroll::kGroupPixels, 15);
}

// The 64-byte groups' store is masked: nothing past the last group.
TEST(ShuffleKernel, RandomWideGroupsMatchPlainLoop) {
    ExpectGroupsMatchPlainLoop<quadroll::WideShuffleGroup>(KernelsOf(&quadroll::KernelSet::wideShuffle), 64,
                                                           quadroll::kWideGroupPixels, 0);
}

}  // namespace
