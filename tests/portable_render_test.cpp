// The renderer built as for a processor it has no vector kernels for (no
// x86 kernel file, no SSE2) against the literal renderer: random frames and
// random pieces, zero differing bytes, nothing written outside. This binary
// links that build of render/ instead of the module.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "render/four_piece.h"
#include "render/roll_piece.h"
#include "render/kernel_set.h"
#include "tests/reference/literal_renderer.h"
#include "tests/support/literal_compare.h"
#include "tests/support/picture_set.h"
#include "tests/support/random_placement.h"

namespace {

using testing_support::Below;
using testing_support::PictureSet;

TEST(PortableRender, BuiltWithThePortableKernelsAlone) {
#if defined(QUADROLL_X86_KERNELS) || defined(__SSE2__)
    FAIL() << "this build of the renderer was meant to leave out its vector kernels";
#endif
    ASSERT_EQ(quadroll::KernelSets().size(), 1u);
    EXPECT_STREQ(quadroll::ActiveKernelSet().name, "portable");
}

TEST(PortableRender, FramesMatchLiteralRenderer) {
    std::mt19937 rng(17);
    for (int i = 0; i < 1500; ++i) {
        const int32_t limit = i % 10 == 0 ? 400 : 60;
        const auto [width, rows, x, y, w, h] = testing_support::RandomPlacement(rng, limit, i % 3 == 0);
        const uint32_t flags = i % 2 ? EFFECT_FLAG_HORIZONTAL : EFFECT_FLAG_VERTICAL;
        const uint8_t options = static_cast<uint8_t>(rng() & 1);
        const float progress = i % 8 == 0 ? std::bit_cast<float>(static_cast<uint32_t>(rng()))
                                          : static_cast<float>(rng() % 100001) / 100000.0f;
        PictureSet fast(width, rows, static_cast<uint32_t>(i)), model(width, rows, static_cast<uint32_t>(i));
        const auto before = fast.out;
        const EffRequest b = model.Request(progress, flags, options, x, y, w, h);
        literal::ApplyEffect(1, &b);
        const ptrdiff_t offset = ptrdiff_t{y} * fast.stride + 3 * ptrdiff_t{x};
        const quadroll::FrameGeometry frame{fast.outBits() + offset, fast.fromBits() + offset,
                                            fast.toBits() + offset, fast.stride, w, h};
        quadroll::RenderFrame(frame, flags, options, progress);
        size_t wrong = 0;
        for (size_t o = 0; o < fast.out.size(); ++o) {
            const size_t p = o - testing_support::kGuard;
            const bool inside = o >= size_t{testing_support::kGuard} && p < fast.pictureBytes() &&
                                static_cast<int32_t>(p / fast.stride) >= y &&
                                static_cast<int32_t>(p / fast.stride) < y + h &&
                                static_cast<int32_t>(p % fast.stride) >= 3 * x &&
                                static_cast<int32_t>(p % fast.stride) < 3 * (x + w);
            if (inside ? fast.out[o] != model.out[o] : fast.out[o] != before[o]) ++wrong;
        }
        ASSERT_EQ(wrong, 0u) << "picture " << width << "x" << rows << ", rect " << x << "," << y << " " << w
                             << "x" << h << ", flags " << flags << ", options " << int(options)
                             << ", progress " << progress;
    }
}

TEST(PortableRender, PiecesMatchLiteralRenderer) {
    std::mt19937 rng(23);
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(testing_support::RandomPieceSameAsLiteral(rng)) << "piece " << i;
}

}  // namespace
