// Whole frames through the built module: the ends of the transition, the
// styles and the reverse option, odd sizes and the shared middle line.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

#include "tests/reference/literal_renderer.h"
#include "tests/support/module_loader.h"
#include "tests/support/picture_set.h"

namespace {

using testing_support::Module;
using testing_support::PictureSet;

constexpr uint32_t H = EFFECT_FLAG_HORIZONTAL, V = EFFECT_FLAG_VERTICAL;
constexpr float kInf = std::numeric_limits<float>::infinity();

float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

bool SameRect(PictureSet& set, const uint8_t* expected, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    for (int32_t y = y0; y < y0 + h; ++y) {
        const size_t o = static_cast<size_t>(y) * set.stride + 3 * static_cast<size_t>(x0);
        if (std::memcmp(set.outBits() + o, expected + o, 3 * static_cast<size_t>(w)) != 0) return false;
    }
    return true;
}

TEST(Frame, DisabledCallReadsNothing) {
    EXPECT_EQ(Module().apply(0, nullptr), 1);
    EXPECT_EQ(Module().apply(0, reinterpret_cast<const EffRequest*>(uintptr_t{8})), 1);
}

// Frames whose whole rectangle shows one of the two pictures.
struct WholeCase {
    const char* name;
    float progress;
    uint32_t flags;
    uint8_t options;
    bool showsTo;  // else the picture at fromBits
    friend void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }
};

class WholePictureTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholePictureTest, ShowsOnePicture) {
    const WholeCase& c = GetParam();
    PictureSet set(13, 9, 3);
    const EffRequest request = set.Request(c.progress, c.flags, c.options);
    EXPECT_EQ(Module().apply(1, &request), 1);
    EXPECT_TRUE(SameRect(set, c.showsTo ? set.toBits() : set.fromBits(), 0, 0, 13, 9));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WholePictureTest,
    ::testing::Values(WholeCase{"zero", 0.0f, H, 0, false}, WholeCase{"minus_zero_reverse", -0.0f, V, 1, false},
                      WholeCase{"zero_no_style_reverse", 0.0f, 0, 0xFF, false},
                      WholeCase{"one", 1.0f, H, 0, true}, WholeCase{"one_reverse", 1.0f, V, 1, true},
                      WholeCase{"one_no_style", 1.0f, 0, 0, true},
                      WholeCase{"no_style_half", 0.5f, 0, 0, false},
                      WholeCase{"no_style_half_reverse", 0.5f, 0x1, 1, true},
                      WholeCase{"beyond_end", 1.5f, H, 0, false},
                      WholeCase{"next_after_one", FromBits(0x3F800001u), V, 0, false},
                      WholeCase{"plus_infinity", kInf, H, 0, false},
                      WholeCase{"minus_infinity", -kInf, H, 0, false},
                      WholeCase{"nan", FromBits(0x7FC00000u), V, 0, false},
                      WholeCase{"negative_nan", FromBits(0xFFC00000u), V, 0, false},
                      WholeCase{"reverse_plus_infinity", kInf, H, 1, true},
                      WholeCase{"reverse_nan", FromBits(0x7FC00000u), V, 1, true},
                      WholeCase{"reverse_minus_infinity", -kInf, V, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frame, BothStyleBitsDrawTheHorizontalStyle) {
    PictureSet both(20, 14, 4), horizontal(20, 14, 4);
    const EffRequest a = both.Request(0.4f, H | V | 0x1);
    const EffRequest b = horizontal.Request(0.4f, H);
    Module().apply(1, &a);
    Module().apply(1, &b);
    EXPECT_EQ(both.out, horizontal.out);
}

TEST(Frame, SinglePixelIsTheRolledPictureDarkenedByFour) {
    for (uint8_t options : {0, 1}) {
        for (float progress : {1e-45f, 0.1f, 0.25f, 0.3f, 0.5f, 0.6f, 0.75f, 0.9f, 0.99999994f}) {
            for (uint32_t flags : {H, V}) {
                PictureSet set(1, 1, 9);
                const EffRequest request = set.Request(progress, flags, options);
                Module().apply(1, &request);
                const uint8_t* src = options ? set.toBits() : set.fromBits();
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(set.outBits()[i], src[i] > 4 ? src[i] - 4 : 0) << progress << " " << int(options);
            }
        }
    }
}

// Odd sizes share their middle line between two quarters; the later quarter
// draws it again with the rolled picture.
TEST(Frame, LaterQuarterRedrawsTheSharedMiddleLine) {
    // 9 x 7, horizontal, just after 50: row 3 (halfH) was set to the revealed
    // picture by the row copy, but Q3 (columns 4..8, rows 0..3) has only just
    // begun: columns 5..8 of row 3 show the rolled picture, column 4 the
    // rolled picture darkened by 4.
    PictureSet set(9, 7, 21);
    const EffRequest request = set.Request(0.50000006f, H);
    Module().apply(1, &request);
    EXPECT_TRUE(SameRect(set, set.fromBits(), 5, 3, 4, 1));
    EXPECT_TRUE(SameRect(set, set.toBits(), 0, 3, 4, 1));
    for (int i = 0; i < 3; ++i) {
        const size_t o = 3 * set.stride + 12 + i;
        EXPECT_EQ(set.outBits()[o], set.fromBits()[o] > 4 ? set.fromBits()[o] - 4 : 0);
    }

    // Vertical, just after 25: Q2 (columns 4..8, rows 3..6) starts at its
    // row 0, so column 4 shows the rolled picture again in rows 4..6.
    PictureSet vertical(9, 7, 22);
    const EffRequest v = vertical.Request(0.25000003f, V);
    Module().apply(1, &v);
    EXPECT_TRUE(SameRect(vertical, vertical.fromBits(), 4, 4, 1, 3));
    EXPECT_TRUE(SameRect(vertical, vertical.toBits(), 0, 4, 4, 3));
}

// 5 x 3: halfW 2, halfWUp 3, halfH 1, halfHUp 2. At the very start of a phase
// the moving quarter shows the rolled picture, its first line darkened, so
// the finished quarters are plain to see.
TEST(Frame, FinishedQuartersOfAFiveByThreeRectangle) {
    struct Case {
        float progress;
        int32_t revealedX, revealedY, revealedW, revealedH;  // an area that must show the revealed picture
    } cases[] = {
        {0.25000003f, 0, 1, 2, 2},  // phase 2: Q1 = columns 0..2 of rows 1..2, column 2 redrawn by Q2
        {0.50000006f, 0, 2, 5, 1},  // phase 3: rows 1..2 whole; Q3 redraws row 1 from column 2
        {0.75000006f, 3, 0, 2, 1},  // phase 4: columns 2..4 of row 0; column 2 redrawn by Q4
    };
    for (const Case& c : cases) {
        PictureSet set(5, 3, 31);
        const EffRequest request = set.Request(c.progress, H);
        Module().apply(1, &request);
        EXPECT_TRUE(SameRect(set, set.toBits(), c.revealedX, c.revealedY, c.revealedW, c.revealedH))
            << c.progress;
        PictureSet model(5, 3, 31);
        const EffRequest m = model.Request(c.progress, H);
        literal::ApplyEffect(1, &m);
        EXPECT_EQ(model.out, set.out) << c.progress;
    }
}

TEST(Frame, EmptyRectanglesWriteNothing) {
    struct Case {
        int32_t w, h;
    } cases[] = {{0, 5}, {5, 0}, {0, 0}, {5, -3}};
    for (const Case& c : cases) {
        for (float progress : {0.0f, 0.3f, 0.8f, 1.0f}) {
            PictureSet set(6, 6, 41);
            const auto before = set.out;
            const EffRequest request = set.Request(progress, H, 0, 0, 0, c.w, c.h);
            EXPECT_EQ(Module().apply(1, &request), 1);
            EXPECT_EQ(set.out, before) << c.w << "x" << c.h << " at " << progress;
        }
    }
}

}  // namespace
