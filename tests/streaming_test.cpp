// The streaming output path against the literal renderer, once per kernel
// set. Frames large against the cache write their output by non-temporal
// stores through render/row_writer.h; the threshold is forced here so that
// small pictures take that path (and, for comparison, so that none do; a
// set without a streaming kernel never streams). Every output buffer sits
// at a chosen distance from a 64-byte line, so rows start at every
// alignment, and has canary bytes before and after it: the whole buffer,
// row padding and canaries included, must equal the literal renderer's,
// and the sources must be untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "host/apply_effect.h"
#include "render/kernel_set.h"
#include "render/stream_bytes.h"
#include "tests/reference/literal_renderer.h"
#include "tests/support/frame_request.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/noise.h"
#include "tests/support/random_placement.h"
#include "tests/support/rgba_compare.h"

namespace {

using testing_support::Below;

constexpr size_t kCanary = 128;
// Streaming for every frame, or for none.
constexpr int64_t kAlways = 0, kNever = INT64_MAX;

// Forces the threshold for one scope.
struct Threshold {
    explicit Threshold(int64_t bytes) { quadroll::SetStreamThresholdForTests(bytes); }
    ~Threshold() { quadroll::SetStreamThresholdForTests(-1); }
};

// A picture inside a larger buffer: `shift` bytes past a 64-byte boundary,
// kCanary bytes of noise before it, `after` bytes after it.
struct Picture {
    std::vector<uint8_t> buffer;
    size_t start, bytes;
    Picture(size_t bytes, size_t shift, size_t after, uint64_t noise)
        : buffer(bytes + kCanary + 64 + after), bytes(bytes) {
        const auto base = reinterpret_cast<uintptr_t>(buffer.data()) + kCanary;
        start = kCanary + ((64 - base % 64) + shift) % 64;
        buffer.resize(start + bytes + after);
        testing_support::FillNoise(buffer, noise);
    }
    uint8_t* bits() { return buffer.data() + start; }
};

struct Case {
    int32_t width, rows;  // the picture
    int32_t x, y, w, h;   // the rectangle
    uint32_t flags;
    uint8_t options;
    float progress;
    size_t shift = 0;      // of the output from a 64-byte boundary
    size_t after = kCanary;  // bytes after each picture's last one
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << "picture " << c.width << "x" << c.rows << ", rect " << c.x << "," << c.y << " " << c.w << "x" << c.h
              << ", flags " << std::hex << c.flags << std::dec << ", options " << int(c.options) << ", progress bits "
              << std::hex << std::bit_cast<uint32_t>(c.progress) << std::dec << ", output shift " << c.shift;
}

testing::AssertionResult ShiftedSameAsLiteral(const Case& c, uint32_t seed) {
    const int32_t stride = PICTURE_STRIDE(c.width);
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(c.rows);
    Picture from(bytes, (seed * 7) % 64, c.after, uint64_t{seed} * 3 + 1),
        to(bytes, (seed * 13) % 64, c.after, uint64_t{seed} * 3 + 2);
    Picture out(bytes, c.shift, c.after, uint64_t{seed} * 3 + 3);
    std::vector<uint8_t> expected = out.buffer;
    const auto fromBefore = from.buffer, toBefore = to.buffer;
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    testing_support::SetHeaderWidth(header, c.width);
    const testing_support::FrameRect rect{c.x, c.y, c.w, c.h};
    const EffRequest model = testing_support::FrameRequest(expected.data() + out.start, from.bits(), to.bits(),
                                                           header, c.progress, c.flags, c.options, rect);
    const EffRequest request = testing_support::FrameRequest(out.bits(), from.bits(), to.bits(), header,
                                                             c.progress, c.flags, c.options, rect);
    literal::ApplyEffect(1, &model);
    quadroll::ApplyEffect(1, &request);
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) differing += out.buffer[i] != expected[i];
    if (differing != 0 || from.buffer != fromBefore || to.buffer != toBefore) {
        return testing::AssertionFailure() << differing << " bytes differ (inside or outside the rectangle), sources "
                                           << (from.buffer == fromBefore && to.buffer == toBefore ? "intact" : "CHANGED")
                                           << "; " << c;
    }
    return testing::AssertionSuccess();
}

const uint32_t kStyles[] = {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL};

// The size from which a frame may stream (what is in the cache decides
// from there, tests/cache_probe_test.cpp): 1 MB; a forced threshold
// replaces it.
TEST(StreamingChoice, FollowsSizeAlone) {
    const int64_t bound = quadroll::kStreamBytes;
    EXPECT_EQ(quadroll::StreamThresholdBytes(), bound);
    EXPECT_FALSE(quadroll::StreamingPays(bound - 1));
    EXPECT_TRUE(quadroll::StreamingPays(bound));
    const Threshold never(kNever);
    EXPECT_FALSE(quadroll::StreamingPays(int64_t{1} << 40));
}

// Each streaming kernel the processor runs against a plain loop: every
// length past a few lines, every distance of the destination from a line
// boundary, copied and darkened, with and without fetching, guard bytes
// on both sides of the destination.
TEST(StreamKernel, EveryLengthAndLineOffsetMatchesPlainLoop) {
    constexpr int kMaxLength = 260, kSide = 64;
    std::mt19937 rng(11);
    std::vector<uint8_t> source(kMaxLength + 16);
    for (auto& v : source) v = static_cast<uint8_t>(rng());
    int kernels = 0;
    // Every form's kernels: a 4-byte one takes whole pixels, and the fourth
    // byte of each comes out 0xFF, or as it was where the alpha is kept.
    struct Streamer {
        const quadroll::KernelSet* set;
        int32_t size;
        quadroll::StreamKernel kernel;
        bool keepsAlpha;
    };
    std::vector<Streamer> streamers;
    for (const quadroll::KernelSet& set : quadroll::KernelSets()) {
        if (!testing_support::ProcessorRuns(set)) continue;
        if (set.stream != nullptr) streamers.push_back({&set, 3, set.stream, false});
        if (set.stream4 != nullptr) streamers.push_back({&set, 4, set.stream4, false});
        if (set.stream4Alpha != nullptr) streamers.push_back({&set, 4, set.stream4Alpha, true});
    }
    for (const auto& [set, size, stream, keepsAlpha] : streamers) {
        ++kernels;
        std::vector<uint8_t> buffer(kSide + 64 + kMaxLength + kSide + 64);
        const auto base = reinterpret_cast<uintptr_t>(buffer.data()) + kSide;
        uint8_t* lineStart = buffer.data() + kSide + (64 - base % 64) % 64;
        for (const int darken : {0, 1, 200}) {
            for (const bool fetch : {false, true}) {
                for (int offset = 0; offset < 64; ++offset) {
                    for (int length = 0; length <= kMaxLength; length += size == 4 ? 4 : 1) {
                        std::fill(buffer.begin(), buffer.end(), uint8_t{0xA5});
                        uint8_t* d = lineStart + offset;
                        const uint8_t* s = source.data() + (offset * 5 + length) % 16;
                        stream(d, s, length, static_cast<uint8_t>(darken), fetch ? s : nullptr);
                        set->streamFence();
                        for (size_t i = 0; i < buffer.size(); ++i) {
                            const uint8_t* p = buffer.data() + i;
                            const bool inside = p >= d && p < d + length;
                            const bool fourth = size == 4 && (p - d) % 4 == 3;
                            const uint8_t want =
                                !inside ? uint8_t{0xA5}
                                : fourth ? (keepsAlpha ? s[p - d] : uint8_t{0xFF})
                                         : static_cast<uint8_t>(s[p - d] > darken ? s[p - d] - darken : 0);
                            // The assertion only where a byte is wrong.
                            if (buffer[i] != want) {
                                ASSERT_EQ(buffer[i], want) << set->name << " " << size << "-byte"
                                                           << (keepsAlpha ? ", alpha kept" : "") << ": length " << length
                                                           << ", line offset " << offset << ", darken " << darken
                                                           << ", byte " << i;
                            }
                        }
                    }
                }
            }
        }
    }
    RecordProperty("kernels", kernels);
}

using StreamingFrames = testing_support::PerKernelSet;

// Random pictures and rectangles, streamed and not, output at every
// alignment.
TEST_P(StreamingFrames, RandomRequestsMatchLiteralRenderer) {
    std::mt19937 rng(20261224);
    int compared = 0;
    for (const int64_t threshold : {kAlways, kNever}) {
        const Threshold forced(threshold);
        for (int i = 0; i < 1200; ++i) {
            const int32_t limit = i % 10 == 0 ? 400 : 64;
            const auto [width, rows, x, y, w, h] = testing_support::RandomPlacement(rng, limit, i % 5 == 0);
            Case c{width, rows, x, y, w, h, kStyles[i % 2], static_cast<uint8_t>(i / 2 % 2),
                   static_cast<float>(Below(rng, 1001)) / 1000.0f};
            c.shift = static_cast<size_t>(Below(rng, 64));
            ASSERT_TRUE(ShiftedSameAsLiteral(c, static_cast<uint32_t>(i))) << "threshold " << threshold;
            ++compared;
        }
    }
    RecordProperty("requests", compared);
}

// The widths hosts render at and odd ones beside them, a few rows each, in
// every phase, both styles and directions, whole pictures and rectangles at
// odd offsets.
TEST_P(StreamingFrames, RealWidthsInEveryPhase) {
    const Threshold forced(kAlways);
    int compared = 0;
    for (const int32_t width : {1280, 1279, 1920, 1921, 3840, 3839}) {
        for (const int32_t offset : {0, 1}) {
            for (const uint32_t flags : kStyles) {
                for (const uint8_t options : {uint8_t{0}, uint8_t{1}}) {
                    for (const float progress : {0.1f, 0.37f, 0.6f, 0.88f, 0.0f, 1.0f}) {
                        Case c{width + 2 * offset, 9, offset, offset, width, 8, flags, options, progress};
                        c.shift = static_cast<size_t>(compared % 64);
                        ASSERT_TRUE(ShiftedSameAsLiteral(c, static_cast<uint32_t>(compared)));
                        ++compared;
                    }
                }
            }
        }
    }
    RecordProperty("requests", compared);
}

// Rectangles just below, on and just above the threshold take both paths.
TEST_P(StreamingFrames, RectanglesOnBothSidesOfTheThreshold) {
    const int32_t w = 301, h = 40;
    const Threshold forced(int64_t{3} * w * h);
    int compared = 0;
    for (const int32_t dw : {-1, 0, 1}) {
        for (const uint32_t flags : kStyles) {
            for (const float progress : {0.2f, 0.45f, 0.7f, 0.95f}) {
                Case c{w + 3, h + 1, 1, 1, w + dw, h, flags, static_cast<uint8_t>(compared % 2), progress};
                c.shift = static_cast<size_t>(3 * compared % 64);
                ASSERT_TRUE(ShiftedSameAsLiteral(c, static_cast<uint32_t>(compared)));
                ++compared;
            }
        }
    }
    RecordProperty("requests", compared);
}

// Pictures with nothing after their last byte (widths that are multiples
// of 4: no row padding either) and the rectangle in the last rows and
// columns: no kernel may read past a source's last byte (AddressSanitizer
// fails any read there); the output has canaries after it.
TEST_P(StreamingFrames, RectangleEndingAtThePicturesLastByte) {
    const Threshold forced(kAlways);
    std::mt19937 rng(43);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        const int32_t width = 4 * (1 + Below(rng, 100)), rows = 1 + Below(rng, 30);
        const int32_t w = 1 + Below(rng, width), h = 1 + Below(rng, rows);
        Case c{width, rows, width - w, rows - h, w, h, kStyles[i % 2], static_cast<uint8_t>(i / 2 % 2),
               static_cast<float>(1 + Below(rng, 999)) / 1000.0f};
        c.shift = static_cast<size_t>(Below(rng, 64));
        c.after = 0;
        ASSERT_TRUE(ShiftedSameAsLiteral(c, static_cast<uint32_t>(i)));
        ++compared;
    }
    RecordProperty("requests", compared);
}

// 4-byte frames streamed and not: random ones in both row orders at every
// byte alignment (a frame whose pixels do not start on 4-byte boundaries
// does not stream), and the widths hosts render at, top-down as frei0r
// hands them over, aligned; the alpha set and kept.
TEST_P(StreamingFrames, RgbaFramesMatchLiteralRenderer) {
    int compared = 0;
    for (const int64_t threshold : {kAlways, kNever}) {
        const Threshold forced(threshold);
        for (const bool keepAlpha : {false, true}) {
            ASSERT_TRUE(testing_support::RandomRgbaFramesSameAsLiteral(53, 600, keepAlpha))
                << "threshold " << threshold << (keepAlpha ? ", alpha kept" : "");
            compared += 600;
        }
    }
    const Threshold forced(kAlways);
    for (const int32_t width : {1280, 1279, 1920, 1921, 3840, 3839, 721}) {
        for (const auto style : {quadroll::RollStyle::kHorizontal, quadroll::RollStyle::kVertical}) {
            for (const bool reverse : {false, true}) {
                for (const float progress : {0.1f, 0.37f, 0.6f, 0.88f, 0.0f, 1.0f}) {
                    for (const bool keepAlpha : {false, true}) {
                        testing_support::RgbaCase c{width, 9, 0, 0, width, 9, style, reverse, progress};
                        c.shift = static_cast<size_t>(4 * (compared % 16));
                        c.keepAlpha = keepAlpha;
                        ASSERT_TRUE(testing_support::RgbaSameAsLiteral(c, static_cast<uint32_t>(compared)));
                        ++compared;
                    }
                }
            }
        }
    }
    RecordProperty("frames", compared);
}

INSTANTIATE_TEST_SUITE_P(KernelSets, StreamingFrames, ::testing::ValuesIn(testing_support::KernelSetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
