// Frames drawn with mirrored columns (Frame::mirrorColumns), in both pixel
// forms, on every kernel set, against the composition they stand for: both
// inputs' rectangles mirrored left to right into copies, the plain frame
// drawn on the copies, that frame mirrored back into the rectangle.
// Real widths (the column plans of a 1920 and a 3840 row, quarters too wide
// for one row plan, the odd middle column) and frames past the streaming size,
// rectangles inside padded pictures of either row order: every byte of the
// output buffers is compared, so a write outside the rectangle shows too.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/four_piece.h"
#include "render/stream_bytes.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/noise.h"

namespace {

using quadroll::RollStyle;

struct Case {
    int32_t pixelBytes;
    int32_t width, rows;  // the pictures
    int32_t x, y, w, h;   // the rectangle, buffer columns and rows
    int32_t pad;          // bytes after every row
    bool negativeStride;  // buffer row 0 last in memory
    bool stream;          // every frame streams, whatever its size
};

const Case kCases[] = {
    // Small and odd: the middle column and row drawn twice.
    {3, 7, 5, 0, 0, 7, 5, 0, false, false},
    {4, 9, 6, 0, 0, 9, 6, 0, true, false},
    {3, 37, 23, 3, 2, 31, 19, 5, true, false},
    {4, 37, 23, 3, 2, 31, 19, 12, false, true},
    {3, 2, 3, 0, 0, 2, 3, 0, false, false},
    {4, 1, 1, 0, 0, 1, 1, 0, false, false},
    // Real widths over a few rows, both forms.
    {3, 1920, 5, 0, 0, 1920, 5, 0, false, false},
    {4, 1920, 5, 0, 0, 1920, 5, 0, true, true},
    {3, 3841, 4, 1, 1, 3839, 3, 1, false, true},
    {4, 3841, 4, 1, 0, 3840, 4, 4, true, false},
    // Quarters too wide for one row plan, drawn in strips of columns.
    {3, 12002, 3, 1, 0, 12001, 3, 0, false, false},
    {4, 12800, 2, 0, 0, 12800, 2, 0, true, false},
    // Whole frames past the streaming size.
    {4, 1920, 1080, 0, 0, 1920, 1080, 0, true, false},
    {3, 1279, 721, 0, 0, 1279, 721, 3, false, false},
};

// One picture's buffer, and its rectangle pixel by pixel.
struct Picture {
    const Case& c;
    std::vector<uint8_t> bytes;
    explicit Picture(const Case& k)
        : c(k), bytes(static_cast<size_t>(Step()) * static_cast<size_t>(k.rows)) {}
    ptrdiff_t Step() const { return ptrdiff_t{c.pixelBytes} * c.width + c.pad; }
    ptrdiff_t Stride() const { return c.negativeStride ? -Step() : Step(); }
    // Byte offset of rectangle pixel (column, row) in the buffer.
    size_t At(int32_t column, int32_t row) const {
        const ptrdiff_t bufferRow = c.y + row;
        const ptrdiff_t memoryRow = c.negativeStride ? c.rows - 1 - bufferRow : bufferRow;
        return static_cast<size_t>(memoryRow * Step() + ptrdiff_t{c.pixelBytes} * (c.x + column));
    }
    uint8_t* Origin() { return bytes.data() + At(0, 0); }
    const uint8_t* Origin() const { return bytes.data() + At(0, 0); }
};

// `p`'s rectangle, each row in reverse, into the same place of `into`.
void MirrorColumns(const Picture& p, Picture& into) {
    const auto size = static_cast<size_t>(p.c.pixelBytes);
    for (int32_t row = 0; row < p.c.h; ++row)
        for (int32_t col = 0; col < p.c.w; ++col)
            std::memcpy(into.bytes.data() + into.At(p.c.w - 1 - col, row), p.bytes.data() + p.At(col, row), size);
}

quadroll::Frame FrameOf(Picture& out, const Picture& from, const Picture& to, RollStyle style, bool reverse,
                        bool mirrored) {
    quadroll::Frame f{};
    f.outOrigin = out.Origin();
    f.fromOrigin = from.Origin();
    f.toOrigin = to.Origin();
    f.stride = out.Stride();
    f.rectWidth = out.c.w;
    f.rectHeight = out.c.h;
    f.style = style;
    f.reverse = reverse;
    f.pixelBytes = out.c.pixelBytes;
    f.mirrorColumns = mirrored;
    return f;
}

// Restores the streaming size however the test ends.
struct StreamThreshold {
    explicit StreamThreshold(bool always) {
        if (always) quadroll::SetStreamThresholdForTests(0);
    }
    ~StreamThreshold() { quadroll::SetStreamThresholdForTests(-1); }
};

// Inside each phase, on its bounds, and the two ends.
const float kProgress[] = {0.0f, 0.1f, 0.25f, 0.37f, 0.5f, 0.62f, 0.75f, 0.88f, 0.999f, 1.0f};

using MirroredColumns = testing_support::PerKernelSet;

TEST_P(MirroredColumns, AreTheMirrorOfThePlainFrameOfTheMirroredPictures) {
    size_t differing = 0;
    int frames = 0;
    uint64_t seed = 31;
    for (const Case& c : kCases) {
        const StreamThreshold threshold(c.stream);
        Picture from(c), to(c), out(c);
        testing_support::FillNoise(from.bytes, seed++);
        testing_support::FillNoise(to.bytes, seed++);
        testing_support::FillNoise(out.bytes, seed++);
        Picture mirroredFrom = from, mirroredTo = to, plain = out, expected = out;
        MirrorColumns(from, mirroredFrom);
        MirrorColumns(to, mirroredTo);
        for (RollStyle style : {RollStyle::kHorizontal, RollStyle::kVertical}) {
            for (bool reverse : {false, true}) {
                for (float p : kProgress) {
                    // Outside the rectangle both keep out's bytes.
                    plain.bytes = out.bytes;
                    quadroll::RenderFrame(FrameOf(plain, mirroredFrom, mirroredTo, style, reverse, false), p);
                    expected.bytes = out.bytes;
                    MirrorColumns(plain, expected);
                    Picture drawn = out;
                    quadroll::RenderFrame(FrameOf(drawn, from, to, style, reverse, true), p);
                    size_t wrong = 0;
                    for (size_t i = 0; i < drawn.bytes.size(); ++i) wrong += drawn.bytes[i] != expected.bytes[i];
                    EXPECT_EQ(wrong, 0u) << c.pixelBytes << "-byte " << c.width << "x" << c.rows << " rect " << c.w
                                         << "x" << c.h << (c.stream ? " streamed" : "") << " style "
                                         << int(style) << (reverse ? " reversed" : "") << " progress " << p;
                    differing += wrong;
                    ++frames;
                }
            }
        }
    }
    std::printf("%s kernels: %d frames with mirrored columns, %zu differing bytes\n", Set().name, frames, differing);
}

INSTANTIATE_TEST_SUITE_P(KernelSets, MirroredColumns, ::testing::ValuesIn(testing_support::KernelSetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
