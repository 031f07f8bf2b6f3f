// The kernels of every kernel set this processor runs, each against a plain
// loop: every length up to a few vectors, every alignment of source and
// destination, every amount 0 .. 255, with guard bytes around the
// destination. The block, mirror and gather kernels of both pixel forms
// (render/pixel_form.h) run through the same tests: a 4-byte pixel's
// fourth byte must come out 0xFF (the source's where the form keeps the
// alpha), its three colour bytes as a 3-byte pixel's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/gather_pixels.h"
#include "render/kernel_set.h"
#include "render/pixel_form.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/noise.h"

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
    bool keepsAlpha;  // 4-byte: the fourth byte is the source's, not 0xFF
};
const Form kForms[] = {
    {"3-byte", 3, &quadroll::KernelSet::darken, &quadroll::KernelSet::mirror, &quadroll::KernelSet::gather, false},
    {"4-byte", 4, &quadroll::KernelSet::darken4, &quadroll::KernelSet::mirror4, &quadroll::KernelSet::gather4,
     false},
    {"4-byte alpha kept", 4, &quadroll::KernelSet::darken4Alpha, &quadroll::KernelSet::mirror4Alpha,
     &quadroll::KernelSet::gather4Alpha, true},
};

void PrintTo(const Form& form, std::ostream* os) { *os << form.name; }

// Byte i of a pixel run from source byte v: darkened, or where it is a
// 4-byte pixel's fourth 0xFF, or v itself with the alpha kept (whatever
// the amount there).
uint8_t Want(const Form& form, int32_t i, uint8_t v, int amount) {
    if (form.size == 4 && i % 4 == 3) return form.keepsAlpha ? v : uint8_t{0xFF};
    return Plain(v, amount);
}

class PerForm : public ::testing::TestWithParam<Form> {};

TEST_P(PerForm, BlockKernelsMatchPlainLoopAtEveryLengthAlignmentAndAmount) {
    const Form& form = GetParam();
    std::mt19937 rng(3);
    std::vector<uint8_t> source(kMaxLength + 32);
    // Every byte value shows up, and the extremes near the amount often.
    testing_support::FillNoise(source, rng());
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
                    // The assertion only where a byte is wrong: a plain compare
                    // per byte, not an assertion's machinery.
                    for (int i = 0; i < length; ++i) {
                        if (d[i] != Want(form, i, s[i], amount)) {
                            ASSERT_EQ(d[i], Want(form, i, s[i], amount))
                                << k.name << " " << form.name << " amount " << amount << " length " << length << " align " << align
                                << " byte " << i;
                        }
                    }
                    for (size_t i = 0; i < dst.size(); ++i) {
                        const bool written = dst.data() + i >= d && dst.data() + i < d + length;
                        if (!written && dst[i] != 0xA5) {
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
            testing_support::FillNoiseWithEnds(span, rng());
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
                                const uint8_t want = Want(form, b, span[static_cast<size_t>(top - size * i + b)],
                                                          amounts[static_cast<size_t>(size * i + b)]);
                                if (d[size * i + b] != want) {
                                    ASSERT_EQ(d[size * i + b], want)
                                        << k.name << " " << form.name << " pixels " << pixels << " below " << below << " above " << above
                                        << " base " << base << " align " << align << " pixel " << i;
                                }
                            }
                        }
                        for (size_t i = 0; i < dst.size(); ++i) {
                            const bool written = dst.data() + i >= d && dst.data() + i < d + size * pixels;
                            if (!written && dst[i] != 0xA5) {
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
        testing_support::FillNoiseWithEnds(span, rng());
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

// What one call of a kernel under test did, beside the portable kernel's
// call on the same inputs: the largest difference of an output byte, and
// whether it wrote its inputs or outside its output.
struct Checked {
    int maxDiff = 0;
    bool inputsKept = true;
    bool guardsKept = true;
};

// Runs `call(dst)` for the kernel and `plain(dst)` for the portable one,
// each into its own buffer with guard bytes, and `inputs` (the span, the
// amounts or the pixel records, as bytes) compared with copies taken
// before: checkasm's rule that a kernel touches only its output.
template <class Call, class Plain>
Checked CheckAgainstPlain(size_t outBytes, const std::vector<std::pair<const void*, size_t>>& inputs, Call call,
                          Plain plain) {
    std::vector<std::vector<uint8_t>> before;
    for (const auto& [p, n] : inputs) {
        const auto* b = static_cast<const uint8_t*>(p);
        before.emplace_back(b, b + n);
    }
    std::vector<uint8_t> got(kGuard + outBytes + kGuard, 0xA5), want(got.size(), 0xA5);
    call(got.data() + kGuard);
    plain(want.data() + kGuard);
    Checked c;
    if (std::memcmp(got.data(), want.data(), got.size()) != 0) {
        for (size_t i = 0; i < got.size(); ++i) {
            const bool outside = i < kGuard || i >= kGuard + outBytes;
            if (outside && got[i] != 0xA5) c.guardsKept = false;
            c.maxDiff = std::max(c.maxDiff, std::abs(int{got[i]} - int{want[i]}));
        }
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
        if (std::memcmp(inputs[k].first, before[k].data(), before[k].size()) != 0) c.inputsKept = false;
    }
    return c;
}

// The back side's kernels at the lengths a frame hands them (a plan holds
// up to RowPlan::kMaxGather pixels; a mirror runs up to half a 4K row),
// against the portable kernel of the same form: outputs compared whole,
// inputs unchanged, nothing written outside. The gathers' sources follow
// what the back side produces (a pixel back each time, two back, one or
// two back in turn, each pixel twice, forward), then what a vector kernel
// must not get wrong: sources scattered within 64 bytes, anywhere in the
// span, off the pixel grid, crowded at the span's very end.
TEST_P(PerForm, BackSideKernelsMatchPortableOnesAtFrameLengths) {
    const Form& form = GetParam();
    const int32_t size = form.size;
    const quadroll::KernelSet& portable = quadroll::KernelSets()[0];
    std::mt19937 rng(41);
    auto noise = [&rng](std::vector<uint8_t>& v) { testing_support::FillNoiseWithEnds(v, rng()); };

    for (const int32_t pixels : {8, 9, 15, 16, 17, 33, 640, 959, 960, 1920}) {
        for (const bool atEnd : {false, true}) {
            // The sources end at the span's last pixel, or start at its first.
            const int32_t spanPixels = pixels + (atEnd ? 0 : 3);
            const int32_t spanBytes = size * spanPixels;
            std::vector<uint8_t> span(static_cast<size_t>(spanBytes));
            std::vector<uint8_t> amounts(static_cast<size_t>(size * pixels + 16));
            noise(span);
            noise(amounts);
            const int32_t top = size * (pixels - 1);
            for (const auto& k : KernelsOf(form.mirror)) {
                const Checked c = CheckAgainstPlain(
                    static_cast<size_t>(size * pixels), {{span.data(), span.size()}, {amounts.data(), amounts.size()}},
                    [&](uint8_t* d) { k.kernel(d, span.data(), spanBytes, top, pixels, amounts.data()); },
                    [&](uint8_t* d) { (portable.*form.mirror)(d, span.data(), spanBytes, top, pixels, amounts.data()); });
                EXPECT_EQ(c.maxDiff, 0) << k.name << " mirror, " << pixels << " pixels";
                EXPECT_TRUE(c.inputsKept) << k.name << " mirror wrote its inputs, " << pixels << " pixels";
                EXPECT_TRUE(c.guardsKept) << k.name << " mirror wrote outside, " << pixels << " pixels";
            }
        }
    }

    // Source byte of gather pixel i of `count` in a span of spanPixels.
    struct Pattern {
        const char* name;
        int32_t (*source)(int32_t i, int32_t count, int32_t spanPixels, int32_t size, std::mt19937& rng);
    };
    const Pattern patterns[] = {
        {"one back", [](int32_t i, int32_t n, int32_t, int32_t z, std::mt19937&) { return z * (n - 1 - i); }},
        {"two back", [](int32_t i, int32_t n, int32_t, int32_t z, std::mt19937&) { return z * (2 * (n - 1 - i)); }},
        {"one or two back",
         [](int32_t i, int32_t n, int32_t, int32_t z, std::mt19937&) { return z * (2 * (n - 1) - i - i / 3); }},
        {"each twice", [](int32_t i, int32_t n, int32_t, int32_t z, std::mt19937&) { return z * ((n - 1 - i) / 2); }},
        {"forward", [](int32_t i, int32_t, int32_t, int32_t z, std::mt19937&) { return z * (i + i / 2); }},
        {"within 64 bytes",
         [](int32_t i, int32_t n, int32_t, int32_t z, std::mt19937& r) {
             return z * (2 * (n - 1 - i) - static_cast<int32_t>(r() % (64 / z / 2)));
         }},
        {"anywhere",
         [](int32_t, int32_t, int32_t sp, int32_t z, std::mt19937& r) { return z * static_cast<int32_t>(r() % sp); }},
        {"off the grid",
         [](int32_t i, int32_t n, int32_t, int32_t z, std::mt19937& r) {
             return z * (2 * (n - 1 - i)) + static_cast<int32_t>(r() % 2 + (i % 8 == 0));
         }},
        {"at the end",
         [](int32_t, int32_t, int32_t sp, int32_t z, std::mt19937& r) {
             return z * (sp - 1 - static_cast<int32_t>(r() % (48 / z)));
         }},
    };
    for (const Pattern& pattern : patterns) {
        for (const int32_t count : {8, 9, 15, 16, 17, 100, 1000, 1024}) {
            const int32_t spanPixels = 2 * count + 4;
            const int32_t spanBytes = size * spanPixels;
            std::vector<uint8_t> span(static_cast<size_t>(spanBytes));
            noise(span);
            std::vector<quadroll::GatherPixel> gathered(static_cast<size_t>(count));
            bool wide = true;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t s = std::clamp(pattern.source(i, count, spanPixels, size, rng), 0, spanBytes - size);
                gathered[static_cast<size_t>(i)] = {s, quadroll::GatherAmount(size, static_cast<uint8_t>(rng()))};
                if (s + 4 > spanBytes) wide = false;
            }
            for (const auto& k : KernelsOf(form.gather)) {
                const Checked c = CheckAgainstPlain(
                    static_cast<size_t>(size * count),
                    {{span.data(), span.size()}, {gathered.data(), gathered.size() * sizeof(quadroll::GatherPixel)}},
                    [&](uint8_t* d) { k.kernel(d, span.data(), spanBytes, gathered.data(), count, wide); },
                    [&](uint8_t* d) { (portable.*form.gather)(d, span.data(), spanBytes, gathered.data(), count, wide); });
                EXPECT_EQ(c.maxDiff, 0) << k.name << " gather, " << pattern.name << ", " << count << " pixels";
                EXPECT_TRUE(c.inputsKept) << k.name << " gather wrote its inputs, " << pattern.name;
                EXPECT_TRUE(c.guardsKept) << k.name << " gather wrote outside, " << pattern.name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PerForm, ::testing::ValuesIn(kForms),
                         [](const auto& info) {
                             return info.param.size == 3 ? "ThreeBytes"
                                    : info.param.keepsAlpha ? "FourBytesAlphaKept"
                                                            : "FourBytes";
                         });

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
        testing_support::FillNoiseWithEnds(span, rng());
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
