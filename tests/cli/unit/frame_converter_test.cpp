// The yuv420p <-> host-picture conversion against the plain formula: Y, Cb,
// Cr from R, G, B with the matrix's Kr and Kb, limited range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cli/media/raw_frame.h"

namespace quadroll_cli {
namespace {

// Checks the converter against expected values worked out apart from it in floating point. One
// helper turns a colour into unrounded Y, Cb and Cr, the other turns stored samples back into a
// colour, so each direction is judged on its own. The tests fill a picture or a raw buffer,
// convert it, then convert the result back. Flat colours check the arithmetic, a gradient checks
// positions, noise checks that the band count changes nothing, and bgr24 checks an exact copy.
struct Yuv {
    double y, cb, cr;
};

// Luma is formed on a 0 to 1 scale and stretched to 16..235. Dividing by 2 * (1 - kb) or 2 * (1 -
// kr) brings each colour difference to -0.5..0.5, which becomes 16..240. White gives 235, 128,
// 128; pure blue in BT.709 has luma 0.0722 and Cb 128 + 224 * 0.5 = 240.
Yuv Formula(YuvMatrix matrix, int r, int g, int b) {
    const double kr = matrix == YuvMatrix::kBt709 ? 0.2126 : 0.299, kb = matrix == YuvMatrix::kBt709 ? 0.0722 : 0.114;
    const double luma = (kr * r + (1 - kr - kb) * g + kb * b) / 255.0;
    return Yuv{16 + 219 * luma, 128 + 224 * (b / 255.0 - luma) / (2 * (1 - kb)),
               128 + 224 * (r / 255.0 - luma) / (2 * (1 - kr))};
}

// R (0), G (1) or B (2) from stored limited-range samples, clamped.
double Inverse(YuvMatrix matrix, int y, int cb, int cr, int channel) {
    const double kr = matrix == YuvMatrix::kBt709 ? 0.2126 : 0.299, kb = matrix == YuvMatrix::kBt709 ? 0.0722 : 0.114;
    const double luma = (y - 16) / 219.0, pb = (cb - 128) / 224.0, pr = (cr - 128) / 224.0;
    const double r = luma + 2 * (1 - kr) * pr, b = luma + 2 * (1 - kb) * pb;
    // Green is what is left of luma after the weighted red and blue, divided by green's own
    // weight.
    const double g = (luma - kr * r - kb * b) / (1 - kr - kb);
    const double v = channel == 0 ? r : channel == 1 ? g : b;
    // Rounded samples can decode to slightly below 0 or above 255, which an 8-bit result cannot
    // hold.
    return std::clamp(v * 255.0, 0.0, 255.0);
}

// A picture of one colour, converted both ways.
TEST(FrameConverterTest, FlatColoursFollowTheFormula) {
    constexpr int32_t kW = 8, kH = 6;
    const int colours[][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},    {0, 255, 0},
                              {0, 0, 255},   {200, 60, 30},   {16, 128, 235}, {128, 128, 128}};
    for (YuvMatrix matrix : {YuvMatrix::kBt601, YuvMatrix::kBt709}) {
        // One converter serves all the colours of a matrix, so state left over from an earlier
        // picture would show as a wrong colour.
        FrameConverter converter(RawPixels::kYuv420p, matrix, kW, kH);
        for (const auto& c : colours) {
            SCOPED_TRACE(::testing::Message() << (matrix == YuvMatrix::kBt709 ? "BT.709 " : "BT.601 ") << c[0] << ","
                                              << c[1] << "," << c[2]);
            HostPicture picture(kW, kH);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    uint8_t* p = picture.Line(y) + 3 * x;
                    // The picture stores B, G, R while the table lists R, G, B, hence the reversed
                    // indexes here and the 2 - k below.
                    p[0] = static_cast<uint8_t>(c[2]), p[1] = static_cast<uint8_t>(c[1]), p[2] = static_cast<uint8_t>(c[0]);
                }
            std::vector<uint8_t> raw(RawFrameBytes(RawPixels::kYuv420p, kW, kH));
            converter.ToRaw(picture, raw.data());
            const Yuv want = Formula(matrix, c[0], c[1], c[2]);
            // One Cb and one Cr serve each 2x2 block: 4 * 3 = 12 of each, after 48 luma bytes, so
            // Cb starts at 48 and Cr at 60.
            const size_t chroma = size_t{kW / 2} * (kH / 2);
            for (size_t i = 0; i < size_t{kW} * kH; ++i) ASSERT_NEAR(raw[i], want.y, 1.0) << "Y " << i;
            for (size_t i = 0; i < chroma; ++i) {
                ASSERT_NEAR(raw[kW * kH + i], want.cb, 1.0) << "Cb " << i;
                ASSERT_NEAR(raw[kW * kH + chroma + i], want.cr, 1.0) << "Cr " << i;
            }
            // Back: the formula's inverse of the samples as stored.
            const double rgbBack[3] = {Inverse(matrix, raw[0], raw[kW * kH], raw[kW * kH + chroma], 0),
                                       Inverse(matrix, raw[0], raw[kW * kH], raw[kW * kH + chroma], 1),
                                       Inverse(matrix, raw[0], raw[kW * kH], raw[kW * kH + chroma], 2)};
            HostPicture back(kW, kH);
            converter.ToHost(raw.data(), &back);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_NEAR(back.Line(y)[3 * x + k], rgbBack[2 - k], 1.0) << "at " << x << "," << y;
                        // Looser than the check above because storing 8-bit samples has already
                        // lost precision: one step of Cb in BT.709 moves blue by 2 * 0.9278 * 255
                        // / 224, about 2.1.
                        ASSERT_NEAR(back.Line(y)[3 * x + k], c[2 - k], 3) << "at " << x << "," << y;
                    }
        }
    }
}

// Every line in its place: luma of a picture whose lines all differ, each
// pixel against the formula, and back within the chroma's sharing.
TEST(FrameConverterTest, LinesKeepTheirPlace) {
    constexpr int32_t kW = 16, kH = 10;
    HostPicture picture(kW, kH);
    // Green follows the line, blue and red the column. Red is 160 + 8 * x and wraps to 0 at x =
    // 12, the start of a chroma pair; the expected values come from the same lambda, so they wrap
    // too.
    auto colour = [](int32_t x, int32_t y, int k) { return static_cast<uint8_t>(k == 1 ? 20 + 20 * y : 40 + 8 * x + 60 * k); };
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            for (int k = 0; k < 3; ++k) picture.Line(y)[3 * x + k] = colour(x, y, k);
    FrameConverter converter(RawPixels::kYuv420p, YuvMatrix::kBt709, kW, kH);
    std::vector<uint8_t> raw(RawFrameBytes(RawPixels::kYuv420p, kW, kH));
    converter.ToRaw(picture, raw.data());
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const Yuv want = Formula(YuvMatrix::kBt709, colour(x, y, 2), colour(x, y, 1), colour(x, y, 0));
            // A slip of one line would move Y by 20 * 0.7152 * 219 / 255, about 12, well past the
            // tolerance.
            ASSERT_NEAR(raw[static_cast<size_t>(y) * kW + x], want.y, 1.0) << x << "," << y;
        }
    HostPicture back(kW, kH);
    converter.ToHost(raw.data(), &back);
    // Green steps by 20 per line, so 12 allows for chroma shared between two lines yet still
    // catches a line that landed one row off.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) ASSERT_NEAR(back.Line(y)[3 * x + 1], colour(x, y, 1), 12) << x << "," << y;
}

// Bands on the worker pool give the bytes one context gives, both ways.
TEST(FrameConverterTest, BandsChangeNoByte) {
    // The bands meet at rows 18 and 36, both even, so two lines that share a chroma row stay in
    // one band.
    constexpr int32_t kW = 64, kH = 50;  // bands of 18, 18 and 14 rows
    HostPicture picture(kW, kH);
    uint32_t state = 1;
    // The top byte is used because the low bits of this kind of generator repeat quickly. The
    // fixed seed makes a failure repeatable.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW * 3; ++x) picture.Line(y)[x] = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    FrameConverter one(RawPixels::kYuv420p, YuvMatrix::kBt709, kW, kH, 1), three(RawPixels::kYuv420p, YuvMatrix::kBt709, kW, kH, 3);
    std::vector<uint8_t> a(RawFrameBytes(RawPixels::kYuv420p, kW, kH)), b(a.size());
    one.ToRaw(picture, a.data());
    three.ToRaw(picture, b.data());
    EXPECT_EQ(a, b);
    HostPicture backOne(kW, kH), backThree(kW, kH);
    // Both converters read the same raw bytes, so this comparison does not depend on the forward
    // one.
    one.ToHost(a.data(), &backOne);
    three.ToHost(a.data(), &backThree);
    EXPECT_EQ(backOne.bits, backThree.bits);
}

// bgr24 only flips the row order, exactly, and leaves the padding alone.
TEST(FrameConverterTest, Bgr24FlipsRowsExactly) {
    constexpr int32_t kW = 5, kH = 3;
    std::vector<uint8_t> raw(RawFrameBytes(RawPixels::kBgr24, kW, kH));
    // 7 shares no factor with 256, so the bytes stay distinct over the whole buffer and a
    // misplaced one cannot match by chance.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + 1);
    FrameConverter converter(RawPixels::kBgr24, YuvMatrix::kBt709, kW, kH);
    HostPicture picture(kW, kH);
    converter.ToHost(raw.data(), &picture);
    EXPECT_EQ(picture.bits[0], raw[size_t{2} * kW * 3]);  // buffer row 0 is the bottom line
    // Five pixels fill bytes 0 to 14 of a row, so byte 15 is the first one past them. A width
    // without padding would put the next row's first pixel here.
    EXPECT_EQ(picture.bits[kW * 3], 0);                   // padding
    std::vector<uint8_t> again(raw.size());
    converter.ToRaw(picture, again.data());
    EXPECT_EQ(again, raw);
}

}  // namespace
}  // namespace quadroll_cli
