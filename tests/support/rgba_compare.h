// rgba_compare.h - one 4-byte frame drawn by RenderRgbaFrame and by the
// literal renderer, compared byte for byte (header only).
//
// The literal side converts: each of the three frames becomes a 3-byte
// picture of the editor's layout whose buffer row r holds buffer row r of
// the frame (the colour bytes, the fourth dropped), is drawn literally, and
// the rectangle is converted back with every fourth byte 0xFF. With the
// alpha kept (RenderRgbaFrameKeepingAlpha) the fourth bytes come from a
// second literal frame, of pictures whose colour bytes code the sources'
// fourth bytes (render/alpha_code.h): the alpha of each pixel shown. The frames
// under test sit in buffers with noise canaries before and after them and
// optional padding after every row, at any byte alignment; inside the
// rectangle every byte must come out as converted back, outside it no byte
// may change, and the sources stay as they were.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "host/quadroll_plugin.h"
#include "render/alpha_code.h"
#include "render/rgba_frame.h"
#include "tests/reference/literal_renderer.h"
#include "tests/support/frame_request.h"
#include "tests/support/picture_set.h"
#include "tests/support/random_placement.h"

namespace testing_support {

struct RgbaCase {
    int32_t width, rows;      // the frames, pixels and buffer rows
    int32_t x, y, w, h;       // the rectangle, buffer columns and rows
    quadroll::RollStyle style;
    bool reverse;
    float progress;
    bool topDown = true;      // buffer row 0 is the last row in memory
    int32_t padPixels = 0;    // after every row
    size_t shift = 0;         // bytes the frames start past a 64-byte boundary
    bool keepAlpha = false;   // RenderRgbaFrameKeepingAlpha
};

// One of the three frames in its buffer, canaries included.
struct RgbaBuffer {
    std::vector<uint8_t> bytes;
    size_t start;  // the frame's lowest byte
};

inline uint32_t FlagsOf(quadroll::RollStyle style) {
    switch (style) {
        case quadroll::RollStyle::kHorizontal: return EFFECT_FLAG_HORIZONTAL;
        case quadroll::RollStyle::kVertical: return EFFECT_FLAG_VERTICAL;
        default: return 0;
    }
}

// Where the plumbing below finds pixel (x, buffer row r) of a frame.
struct RgbaLayout {
    ptrdiff_t row0, step;
    size_t At(const RgbaBuffer& b, int32_t x, int32_t r) const {
        return b.start + static_cast<size_t>(row0 + r * step + ptrdiff_t{4} * x);
    }
};

// The colour bytes of a frame as a 3-byte picture of `stride`-byte rows.
QUADROLL_TEST_PLUMBING inline std::vector<uint8_t> ToPicture(const RgbaBuffer& b, const RgbaLayout& at, int32_t width,
                                                             int32_t rows, int32_t stride) {
    std::vector<uint8_t> picture(static_cast<size_t>(stride) * static_cast<size_t>(rows) + 1);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t p = at.At(b, x, r);
            for (int k = 0; k < 3; ++k) picture[size_t(r) * stride + 3 * size_t(x) + k] = b.bytes[p + k];
        }
    }
    return picture;
}

// The fourth bytes of a frame, coded in the colour bytes of a 3-byte
// picture of `stride`-byte rows.
QUADROLL_TEST_PLUMBING inline std::vector<uint8_t> AlphaPicture(const RgbaBuffer& b, const RgbaLayout& at,
                                                                int32_t width, int32_t rows, int32_t stride) {
    std::vector<uint8_t> picture(static_cast<size_t>(stride) * static_cast<size_t>(rows) + 1);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t x = 0; x < width; ++x)
            quadroll::CodeAlpha(b.bytes[at.At(b, x, r) + 3], &picture[size_t(r) * stride + 3 * size_t(x)]);
    }
    return picture;
}

// The rectangle of a 3-byte picture back into a frame, every fourth byte
// 0xFF, or, where `alpha` is given, the alpha its coded frame shows.
QUADROLL_TEST_PLUMBING inline void FromPicture(const std::vector<uint8_t>& picture, int32_t stride, const RgbaCase& c,
                                               const RgbaLayout& at, RgbaBuffer* b,
                                               const std::vector<uint8_t>* alpha = nullptr) {
    for (int32_t r = c.y; r < c.y + c.h; ++r) {
        for (int32_t x = c.x; x < c.x + c.w; ++x) {
            const size_t p = at.At(*b, x, r);
            const size_t q = size_t(r) * stride + 3 * size_t(x);
            for (int k = 0; k < 3; ++k) b->bytes[p + k] = picture[q + k];
            b->bytes[p + 3] = alpha != nullptr ? quadroll::AlphaOfCode(&(*alpha)[q]) : uint8_t{0xFF};
        }
    }
}

QUADROLL_TEST_PLUMBING inline size_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t wrong = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) wrong += a[i] != b[i];
    return wrong;
}

inline testing::AssertionResult RgbaSameAsLiteral(const RgbaCase& c, uint32_t seed, size_t* differing = nullptr) {
    const ptrdiff_t rowBytes = ptrdiff_t{4} * (c.width + c.padPixels);
    const size_t frameBytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(c.rows);
    // Row 0 of a top-down frame is the last in memory.
    const ptrdiff_t step = c.topDown ? -rowBytes : rowBytes;
    const ptrdiff_t row0 = c.topDown ? rowBytes * (c.rows - 1) : 0;
    auto make = [&](uint32_t noise) {
        RgbaBuffer b{std::vector<uint8_t>(frameBytes + 2 * kGuard + 128), 0};
        FillNoise(b.bytes, noise);
        const auto base = reinterpret_cast<uintptr_t>(b.bytes.data()) + kGuard;
        b.start = kGuard + (64 - base % 64) % 64 + c.shift % 64;
        return b;
    };
    RgbaBuffer from = make(seed * 3 + 1), to = make(seed * 3 + 2), out = make(seed * 3 + 3);
    const RgbaBuffer fromBefore = from, toBefore = to;
    RgbaBuffer expected = out;

    // The editor's pictures converted from the frames.
    const int32_t stride = PICTURE_STRIDE(c.width);
    const RgbaLayout at{row0, step};
    const std::vector<uint8_t> fromPicture = ToPicture(from, at, c.width, c.rows, stride),
                               toPicture2 = ToPicture(to, at, c.width, c.rows, stride);
    std::vector<uint8_t> outPicture = ToPicture(out, at, c.width, c.rows, stride);
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    SetHeaderWidth(header, c.width);
    const EffRequest request =
        FrameRequest(outPicture.data(), fromPicture.data(), toPicture2.data(), header, c.progress, FlagsOf(c.style),
                     c.reverse ? uint8_t{1} : uint8_t{0}, {c.x, c.y, c.w, c.h});
    literal::ApplyEffect(1, &request);
    if (c.keepAlpha) {
        const std::vector<uint8_t> fromAlpha = AlphaPicture(from, at, c.width, c.rows, stride),
                                   toAlpha = AlphaPicture(to, at, c.width, c.rows, stride);
        std::vector<uint8_t> outAlpha(outPicture.size());
        const EffRequest coded =
            FrameRequest(outAlpha.data(), fromAlpha.data(), toAlpha.data(), header, c.progress, FlagsOf(c.style),
                         c.reverse ? uint8_t{1} : uint8_t{0}, {c.x, c.y, c.w, c.h});
        literal::ApplyEffect(1, &coded);
        FromPicture(outPicture, stride, c, at, &expected, &outAlpha);
    } else {
        FromPicture(outPicture, stride, c, at, &expected);
    }

    const quadroll::RgbaFrame frame{out.bytes.data() + out.start + row0, from.bytes.data() + from.start + row0,
                                    to.bytes.data() + to.start + row0, step, c.x, c.y, c.w, c.h, c.style,
                                    c.reverse};
    if (c.keepAlpha) {
        quadroll::RenderRgbaFrameKeepingAlpha(frame, c.progress);
    } else {
        quadroll::RenderRgbaFrame(frame, c.progress);
    }

    const size_t wrong = DifferingBytes(out.bytes, expected.bytes);
    if (differing != nullptr) *differing = wrong;
    const bool intact = from.bytes == fromBefore.bytes && to.bytes == toBefore.bytes;
    if (wrong == 0 && intact) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " bytes differ, sources " << (intact ? "intact" : "CHANGED")
                                       << "; frame " << c.width << "x" << c.rows << (c.topDown ? " top-down" : " bottom-up")
                                       << " pad " << c.padPixels << " shift " << c.shift << ", rect " << c.x << ","
                                       << c.y << " " << c.w << "x" << c.h << ", style " << int(c.style)
                                       << (c.reverse ? " reverse" : "") << (c.keepAlpha ? ", alpha kept" : "")
                                       << ", progress bits "
                                       << std::bit_cast<uint32_t>(c.progress);
}

// Random 4-byte frame number i: as RandomFrameSameAsLiteral draws them
// (literal_compare.h), in either row order, with some rows padded and any
// alignment.
inline testing::AssertionResult RandomRgbaFrameSameAsLiteral(std::mt19937& rng, int i, bool keepAlpha = false) {
    const int32_t limit = i % 10 == 0 ? 400 : 60;
    const Placement p = RandomPlacement(rng, limit, i % 3 == 0);
    RgbaCase c{p.width, p.rows, p.x, p.y, p.w, p.h,
               i % 2 ? quadroll::RollStyle::kHorizontal : quadroll::RollStyle::kVertical, (rng() & 1) != 0,
               i % 8 == 0 ? std::bit_cast<float>(static_cast<uint32_t>(rng()))
                          : static_cast<float>(rng() % 100001) / 100000.0f};
    c.topDown = (i / 2) % 2 == 0;
    c.padPixels = i % 5 == 0 ? Below(rng, 3) : 0;
    c.shift = static_cast<size_t>(Below(rng, 64));
    c.keepAlpha = keepAlpha;
    return RgbaSameAsLiteral(c, static_cast<uint32_t>(i));
}

inline testing::AssertionResult RandomRgbaFramesSameAsLiteral(uint32_t seed, int count, bool keepAlpha = false) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        testing::AssertionResult same = RandomRgbaFrameSameAsLiteral(rng, i, keepAlpha);
        if (!same) return same << " (frame " << i << ")";
    }
    return testing::AssertionSuccess();
}

}  // namespace testing_support
