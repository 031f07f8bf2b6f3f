// The renderer built as for a processor it has no vector kernels for (no
// x86 kernel file, no SSE2) against the literal renderer: random frames and
// random pieces, zero differing bytes, nothing written outside. This binary
// links that build of render/ instead of the module.
#include <gtest/gtest.h>

#include "host/apply_effect.h"
#include "render/kernel_set.h"
#include "tests/support/literal_compare.h"

namespace {

TEST(PortableRender, BuiltWithThePortableKernelsAlone) {
#if defined(QUADROLL_X86_KERNELS) || defined(__SSE2__)
    FAIL() << "this build of the renderer was meant to leave out its vector kernels";
#endif
    ASSERT_EQ(quadroll::KernelSets().size(), 1u);
    EXPECT_STREQ(quadroll::ActiveKernelSet().name, "portable");
}

TEST(PortableRender, FramesMatchLiteralRenderer) {
    EXPECT_TRUE(testing_support::RandomFramesSameAsLiteral(quadroll::ApplyEffect, 17, 1500));
}

TEST(PortableRender, PiecesMatchLiteralRenderer) {
    EXPECT_TRUE(testing_support::RandomPiecesSameAsLiteral(23, 1500));
}

}  // namespace
