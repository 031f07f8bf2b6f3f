// RollPiece with the arguments no caller passes: radius factors of zero or
// less and non-finite ones, pixel sizes other than 3, a back-side picture
// other than 1. Each must keep the piece defined and inside its bounds, as
// roll_piece.h states; the sanitizer builds add that no conversion or index
// is undefined on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "render/roll_piece.h"
#include "tests/reference/literal_renderer.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInff = std::numeric_limits<float>::infinity();

// A piece in the middle of a picture, with guard bytes of a known pattern
// around all three buffers and a frame of picture pixels around the piece.
struct GuardedPiece {
    static constexpr int32_t kPicW = 23, kPicH = 17, kCol = 4, kRow = 3, kW = 13, kH = 11;
    static constexpr int32_t kStride = PICTURE_STRIDE(kPicW);
    static constexpr size_t kGuard = 256;
    static constexpr size_t kBytes = size_t{kStride} * kPicH + 2 * kGuard;
    std::vector<uint8_t> a, b, out;

    GuardedPiece() : a(kBytes), b(kBytes), out(kBytes) {
        uint32_t x = 12345;
        for (auto* v : {&a, &b, &out})
            for (auto& byte : *v) {
                x = x * 1103515245u + 12345u;
                byte = static_cast<uint8_t>(x >> 23);
            }
    }
    const uint8_t* A() const { return a.data() + kGuard; }
    const uint8_t* B() const { return b.data() + kGuard; }
    uint8_t* Out() { return out.data() + kGuard; }

    int32_t Roll(int32_t bytesPerPixel, int32_t pictureOnBack, float percent, int32_t type, double factor) {
        return quadroll::RollPiece(A(), B(), Out(), kW, kH, kCol, kRow, bytesPerPixel, pictureOnBack, percent,
                                   type, factor, kStride);
    }

    static bool InPiece(size_t o) {
        if (o < kGuard || o >= kGuard + size_t{kStride} * kPicH) return false;
        const size_t p = o - kGuard;
        const auto row = static_cast<int32_t>(p / kStride), byte = static_cast<int32_t>(p % kStride);
        return row >= kRow && row < kRow + kH && byte >= 3 * kCol && byte < 3 * (kCol + kW);
    }

    // Pixel j of buffer line `line` of the piece, as a byte offset into the
    // picture behind Out().
    static size_t At(bool columns, int32_t line, int32_t j) {
        const int32_t x = columns ? line : j, y = columns ? j : line;
        return size_t{kStride} * (kRow + y) + 3 * size_t(kCol + x);
    }
};

enum class Expect {
    kNothing,           // the output is untouched
    kAsPictureOnBack1,  // the same pixels as with the callers' arguments
    kSplitAtNearEdge,   // lines before X - R show A, those after it B, undarkened
    kWholeLines,        // every line is A's or B's own line, undarkened
    kInBounds,          // only the bounds are checked
};

struct OpenCase {
    const char* name;
    double radiusFactor;
    int32_t bytesPerPixel;
    int32_t pictureOnBack;
    Expect expect;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class RollPieceOpenCaseTest : public ::testing::TestWithParam<OpenCase> {};

// The near edge of the roll, X - R, from the formulas in roll_line.h.
double NearEdge(int32_t n, float percent, double factor) {
    const double lines = n;
    const double p = static_cast<double>(percent) * 0.01;
    const double radius = (factor * lines) * 0.31830954712190873;
    const double axis = ((1.0 - lines) - radius) * p + (lines - 1.0);
    return axis - radius;
}

TEST_P(RollPieceOpenCaseTest, KeepsThePieceDefinedAndInBounds) {
    const OpenCase& c = GetParam();
    const float percents[] = {0.0f, 12.5f, 50.0f, 99.99997f, 100.0f, -50.0f, 150.0f, kNaNf, kInff, -kInff};
    for (int32_t type = 1; type <= 4; ++type) {
        for (float percent : percents) {
            SCOPED_TRACE(testing::Message() << "type " << type << " percent " << percent);
            GuardedPiece piece;
            const auto a0 = piece.a, b0 = piece.b, out0 = piece.out;
            ASSERT_EQ(piece.Roll(c.bytesPerPixel, c.pictureOnBack, percent, type, c.radiusFactor), 1);
            ASSERT_EQ(piece.a, a0);
            ASSERT_EQ(piece.b, b0);
            for (size_t o = 0; o < piece.out.size(); ++o) {
                if (!GuardedPiece::InPiece(o) || c.expect == Expect::kNothing) {
                    ASSERT_EQ(piece.out[o], out0[o]) << "byte " << o << " written";
                }
            }
            if (c.expect == Expect::kNothing || c.expect == Expect::kInBounds) continue;

            if (c.expect == Expect::kAsPictureOnBack1) {
                GuardedPiece plain;
                plain.Roll(3, 1, percent, type, c.radiusFactor);
                ASSERT_EQ(piece.out, plain.out);
                continue;
            }

            // Each logical line k is a whole buffer line of A or of B.
            const bool columns = type <= 2;
            const int32_t n = columns ? GuardedPiece::kW : GuardedPiece::kH;
            const int32_t m = columns ? GuardedPiece::kH : GuardedPiece::kW;
            const bool reversed = type == 2 || type == 3;
            const double nearEdge = NearEdge(n, percent, c.radiusFactor);
            for (int32_t k = 0; k < n; ++k) {
                const int32_t line = reversed ? n - 1 - k : k;
                bool showsA = true, showsB = true;
                for (int32_t j = 0; j < m; ++j) {
                    const size_t o = GuardedPiece::At(columns, line, j);
                    showsA = showsA && std::memcmp(piece.Out() + o, piece.A() + o, 3) == 0;
                    showsB = showsB && std::memcmp(piece.Out() + o, piece.B() + o, 3) == 0;
                }
                ASSERT_TRUE(showsA || showsB) << "logical line " << k << " is neither A's nor B's own line";
                // A line exactly on the edge may go either way: with a radius
                // too small to move X, it is planned as the back side of
                // itself, undarkened, which is A's own line.
                if (c.expect == Expect::kSplitAtNearEdge && k != nearEdge) {
                    const bool before = k < nearEdge || std::isnan(nearEdge);
                    ASSERT_TRUE(before ? showsA : showsB) << "logical line " << k << " near edge " << nearEdge;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ArgumentsNoCallerPasses, RollPieceOpenCaseTest,
    ::testing::Values(
        OpenCase{"radius_zero", 0.0, 3, 1, Expect::kSplitAtNearEdge},
        OpenCase{"radius_minus_zero", -0.0, 3, 1, Expect::kSplitAtNearEdge},
        OpenCase{"radius_negative", -0.305, 3, 1, Expect::kSplitAtNearEdge},
        OpenCase{"radius_very_negative", -1e300, 3, 1, Expect::kSplitAtNearEdge},
        OpenCase{"radius_smallest_negative", -5e-324, 3, 1, Expect::kSplitAtNearEdge},
        OpenCase{"radius_nan", kNaN, 3, 1, Expect::kSplitAtNearEdge},
        OpenCase{"radius_plus_infinity", kInf, 3, 1, Expect::kWholeLines},
        OpenCase{"radius_minus_infinity", -kInf, 3, 1, Expect::kSplitAtNearEdge},
        OpenCase{"radius_smallest_positive", 5e-324, 3, 1, Expect::kInBounds},
        OpenCase{"radius_huge", 1e300, 3, 1, Expect::kInBounds},
        OpenCase{"bytes_per_pixel_zero", 0.305, 0, 1, Expect::kNothing},
        OpenCase{"bytes_per_pixel_one", 0.305, 1, 1, Expect::kNothing},
        OpenCase{"bytes_per_pixel_four", 0.405, 4, 1, Expect::kNothing},
        OpenCase{"bytes_per_pixel_negative", 0.405, -3, 1, Expect::kNothing},
        OpenCase{"bytes_per_pixel_huge", 0.305, INT32_MAX, 1, Expect::kNothing},
        OpenCase{"picture_on_back_zero", 0.305, 3, 0, Expect::kAsPictureOnBack1},
        OpenCase{"picture_on_back_two", 0.405, 3, 2, Expect::kAsPictureOnBack1},
        OpenCase{"picture_on_back_negative", 0.305, 3, -1, Expect::kAsPictureOnBack1},
        OpenCase{"picture_on_back_with_zero_radius", 0.0, 3, 7, Expect::kAsPictureOnBack1}),
    [](const auto& info) { return std::string(info.param.name); });

// With the callers' radius factors an odd back-side picture changes nothing
// against the literal renderer either.
TEST(RollPieceOpenCase, PictureOnBackIsIgnoredAgainstTheLiteralRenderer) {
    for (int32_t type = 1; type <= 4; ++type) {
        const double factor = type <= 2 ? 0.305 : 0.405;
        GuardedPiece piece, expected;
        piece.Roll(3, 0, 37.5f, type, factor);
        literal::RollPiece(expected.A(), expected.B(), expected.Out(), GuardedPiece::kW, GuardedPiece::kH,
                           GuardedPiece::kCol, GuardedPiece::kRow, 3, 1, 37.5f, type, factor,
                           GuardedPiece::kStride);
        EXPECT_EQ(piece.out, expected.out) << "type " << type;
    }
}

}  // namespace
