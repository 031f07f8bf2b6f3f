// The text lookup's truncation rule: at most capacity - 1 bytes, then a NUL,
// nothing behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/quadroll_plugin.h"
#include "host/texts.h"

namespace {

TEST(TextLookup, CutsToCapacityMinusOne) {
    const std::string full = "底片";  // 6 bytes of UTF-8
    // Covers no room at all (0), room for the NUL alone (1), cuts inside a character (2, 3, 5, 6),
    // the exact fit (7) and room to spare.
    for (int32_t capacity = 0; capacity <= 9; ++capacity) {
        char buffer[12];
        std::memset(buffer, '#', sizeof buffer);
        quadroll::LoadText(TEXT_ID_SHORT_NAME, buffer, capacity);
        // The test for capacity 0 comes first because capacity - 1 would wrap to a huge size_t.
        const size_t kept = capacity <= 0 ? 0 : std::min<size_t>(full.size(), capacity - 1);
        if (capacity > 0) {
            EXPECT_EQ(std::memcmp(buffer, full.data(), kept), 0) << capacity;
            EXPECT_EQ(buffer[kept], '\0') << capacity;
        }
        // With capacity 0 even buffer[0] must keep its '#'.
        const size_t firstUntouched = capacity <= 0 ? 0 : kept + 1;
        for (size_t i = firstUntouched; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << capacity << " " << i;
    }
}

TEST(TextLookup, UnknownIdWritesNothing) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    quadroll::LoadText(104, buffer, sizeof buffer);
    quadroll::LoadText(0, buffer, sizeof buffer);
    // The explicit length is needed because an untouched buffer holds no NUL.
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '#'));
}

}  // namespace
