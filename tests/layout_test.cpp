// Picture layout, the request record, and the requests the module refuses to
// draw because they break the host's side of the contract.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>

#include "host/picture_layout.h"
#include "tests/reference/literal_renderer.h"
#include "tests/support/module_loader.h"
#include "tests/support/picture_set.h"

namespace {

using testing_support::Module;
using testing_support::PictureSet;

TEST(Layout, StrideIsThreeBytesPerPixelPaddedToFour) {
    const std::pair<int32_t, int32_t> cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {320, 960}, {321, 964}};
    for (auto [width, stride] : cases) EXPECT_EQ(quadroll::StrideForWidth(width), stride) << width;
}

TEST(Layout, OriginsLieAtTheRectangle) {
    PictureSet set(10, 8, 1);
    quadroll::Frame frame{};
    ASSERT_TRUE(quadroll::ResolveFrame(set.Request(0.5f, EFFECT_FLAG_HORIZONTAL, 0, 2, 3, 4, 4), &frame));
    EXPECT_EQ(frame.stride, 32);
    EXPECT_EQ(frame.outOrigin - set.outBits(), 102);
    EXPECT_EQ(frame.fromOrigin - set.fromBits(), 102);
    EXPECT_EQ(frame.toOrigin - set.toBits(), 102);
    ASSERT_TRUE(quadroll::ResolveFrame(set.Request(0.5f, EFFECT_FLAG_HORIZONTAL, 0, 0, 0, 4, 4), &frame));
    EXPECT_EQ(frame.outOrigin, set.outBits());
}

// Only the host side reads the style and option bits: horizontal wins when
// both style bits are set, every other bit is ignored.
TEST(Layout, StyleAndDirectionFromTheRequestBits) {
    using quadroll::RollStyle;
    const struct {
        uint32_t flags;
        uint8_t options;
        RollStyle style;
        bool reverse;
    } cases[] = {
        {EFFECT_FLAG_HORIZONTAL, 0, RollStyle::kHorizontal, false},
        {EFFECT_FLAG_VERTICAL, 1, RollStyle::kVertical, true},
        {EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL, 0xFE, RollStyle::kHorizontal, false},
        {0, 0xFF, RollStyle::kNone, true},
        {~(EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL), 0x01, RollStyle::kNone, true},
        {0xFFFFFFFFu & ~EFFECT_FLAG_HORIZONTAL, 0x80, RollStyle::kVertical, false},
    };
    PictureSet set(4, 4, 2);
    for (const auto& c : cases) {
        quadroll::Frame frame{};
        ASSERT_TRUE(quadroll::ResolveFrame(set.Request(0.5f, c.flags, c.options), &frame));
        EXPECT_EQ(frame.style, c.style) << std::hex << c.flags;
        EXPECT_EQ(frame.reverse, c.reverse) << std::hex << int(c.options);
    }
}

TEST(Layout, RequestRecordOffsets) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "4-byte pointers are checked at compile time";
    EXPECT_EQ(offsetof(EffRequest, reserved0), 0u);
    EXPECT_EQ(offsetof(EffRequest, outBits), 8u);
    EXPECT_EQ(offsetof(EffRequest, pictureHeader), 16u);
    EXPECT_EQ(offsetof(EffRequest, fromBits), 24u);
    EXPECT_EQ(offsetof(EffRequest, reserved1), 32u);
    EXPECT_EQ(offsetof(EffRequest, toBits), 40u);
    EXPECT_EQ(offsetof(EffRequest, reserved2), 48u);
    EXPECT_EQ(offsetof(EffRequest, effectFlags), 56u);
    EXPECT_EQ(offsetof(EffRequest, options), 60u);
    EXPECT_EQ(offsetof(EffRequest, reserved3), 61u);
    EXPECT_EQ(offsetof(EffRequest, progress), 80u);
    EXPECT_EQ(offsetof(EffRequest, rectX), 84u);
    EXPECT_EQ(offsetof(EffRequest, rectY), 88u);
    EXPECT_EQ(offsetof(EffRequest, rectWidth), 92u);
    EXPECT_EQ(offsetof(EffRequest, rectHeight), 96u);
}

// Each of these breaks the contract in a way the request reveals: the
// request is refused before anything is worked out from it, and the module
// draws nothing and still returns 1. The pictures are real and large enough
// for every case, so a module that drew anyway would show up as a change.
struct Refused {
    const char* name;
    std::function<void(EffRequest&, uint8_t* header)> spoil;
    friend void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }
};

void SetWidth(uint8_t* header, int32_t width) { std::memcpy(header + PICTURE_HEADER_WIDTH_OFFSET, &width, 4); }

class RefusedRequestTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedRequestTest, DrawsNothing) {
    PictureSet set(16, 12, 77);
    const auto out = set.out, from = set.from, to = set.to;
    EffRequest request = set.Request(0.4f, EFFECT_FLAG_HORIZONTAL, 0, 2, 2, 8, 6);
    GetParam().spoil(request, set.header);
    quadroll::Frame frame{};
    EXPECT_FALSE(quadroll::ResolveFrame(request, &frame));
    EXPECT_EQ(Module().apply(1, &request), 1);
    EXPECT_EQ(set.out, out);
    EXPECT_EQ(set.from, from);
    EXPECT_EQ(set.to, to);
}

INSTANTIATE_TEST_SUITE_P(
    OutsideTheContract, RefusedRequestTest,
    ::testing::Values(
        Refused{"null_output", [](EffRequest& r, uint8_t*) { r.outBits = nullptr; }},
        Refused{"null_from", [](EffRequest& r, uint8_t*) { r.fromBits = nullptr; }},
        Refused{"null_to", [](EffRequest& r, uint8_t*) { r.toBits = nullptr; }},
        Refused{"null_header", [](EffRequest& r, uint8_t*) { r.pictureHeader = nullptr; }},
        Refused{"negative_width_rect", [](EffRequest& r, uint8_t*) { r.rectWidth = -1; }},
        Refused{"negative_x", [](EffRequest& r, uint8_t*) { r.rectX = -1; }},
        Refused{"negative_y", [](EffRequest& r, uint8_t*) { r.rectY = -2; }},
        Refused{"past_the_width", [](EffRequest& r, uint8_t*) { r.rectWidth = 15; }},
        Refused{"far_past_the_width", [](EffRequest& r, uint8_t*) { r.rectX = INT32_MAX; }},
        Refused{"zero_header_width", [](EffRequest&, uint8_t* h) { SetWidth(h, 0); }},
        Refused{"negative_header_width", [](EffRequest&, uint8_t* h) { SetWidth(h, -16); }},
        Refused{"stride_overflows", [](EffRequest&, uint8_t* h) { SetWidth(h, 0x40000000); }},
        Refused{"row_offset_overflows", [](EffRequest& r, uint8_t* h) {
                    SetWidth(h, 1000);
                    r.rectY = INT32_MAX / 3000 + 1;
                }},
        Refused{"rectangle_end_overflows", [](EffRequest& r, uint8_t* h) {
                    SetWidth(h, 1000);
                    r.rectY = 0;
                    r.rectHeight = INT32_MAX / 3000 + 1;
                }},
        // An empty rectangle still needs an origin that fits: only the
        // column offset carries it past 32 bits.
        Refused{"origin_overflows_with_no_rows", [](EffRequest& r, uint8_t* h) {
                    SetWidth(h, 1000);
                    r.rectY = INT32_MAX / 3000;
                    r.rectX = 900;
                    r.rectHeight = 0;
                }},
        Refused{"header_width_past_the_stride_limit", [](EffRequest&, uint8_t* h) {
                    SetWidth(h, quadroll::kMaxPictureWidth + 1);
                }},
        Refused{"rectangle_sum_overflows", [](EffRequest& r, uint8_t*) {
                    r.rectX = 8;
                    r.rectWidth = INT32_MAX;
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedRequest, NullRequestWithEnable) { EXPECT_EQ(Module().apply(1, nullptr), 1); }

// The largest rectangle that still fits the width is accepted and drawn
// exactly as the literal renderer draws it, nothing outside it touched.
TEST(RefusedRequest, RectangleReachingTheLastColumnIsDrawn) {
    PictureSet set(16, 12, 78), model(16, 12, 78);
    const auto out = set.out;
    const EffRequest request = set.Request(0.4f, EFFECT_FLAG_HORIZONTAL, 0, 8, 2, 8, 6);
    quadroll::Frame frame{};
    EXPECT_TRUE(quadroll::ResolveFrame(request, &frame));
    EXPECT_EQ(Module().apply(1, &request), 1);
    const EffRequest expected = model.Request(0.4f, EFFECT_FLAG_HORIZONTAL, 0, 8, 2, 8, 6);
    literal::ApplyEffect(1, &expected);
    EXPECT_NE(set.out, out);
    EXPECT_EQ(set.out, model.out);
}

}  // namespace
