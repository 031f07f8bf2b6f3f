// The renderer built as for a processor it has no vector kernels for (no
// x86 kernel file, no SSE2) against the literal renderer: random frames and
// random pieces, zero differing bytes, nothing written outside. This binary
// links that build of render/ instead of the module.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "host/apply_effect.h"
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
        ASSERT_TRUE(testing_support::RandomFrameSameAsLiteral(quadroll::ApplyEffect, rng, i)) << "frame " << i;
    }
}

TEST(PortableRender, PiecesMatchLiteralRenderer) {
    std::mt19937 rng(23);
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(testing_support::RandomPieceSameAsLiteral(rng)) << "piece " << i;
}

}  // namespace
