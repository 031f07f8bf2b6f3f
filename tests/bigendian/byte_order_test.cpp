// The other suites of this binary only prove the byte order if they really
// run on a big-endian processor.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(ByteOrder, RunsBigEndian) {
    const uint32_t word = 0x01020304u;
    uint8_t first = 0;
    std::memcpy(&first, &word, 1);
    EXPECT_EQ(first, 0x01) << "this build was meant to run on a big-endian processor";
}

}  // namespace
