// The describe call, through the built module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/module_loader.h"

namespace {

using testing_support::Module;

// Each test hands the describe call a raw byte buffer prefilled with a known value, then reads the
// result at fixed offsets. Bytes that still hold the fill count as untouched, so the tests check
// both what the call writes and what it leaves alone.
constexpr size_t kRecord = 300;  // larger than the record: bytes past 267 are the host's

// Joins four bytes lowest first, so the offset needs no alignment, but offset + 3 must lie inside
// the buffer.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
           uint32_t{bytes[offset + 3]} << 24;
}

std::vector<uint8_t> Describe(uint8_t fill) {
    std::vector<uint8_t> record(kRecord, fill);
    EXPECT_EQ(Module().describe(reinterpret_cast<EffInfo*>(record.data())), 1);
    return record;
}

TEST(EffInfo, WritesExactlyTheListedBytes) {
    const std::vector<uint8_t> record = Describe(0xFF);
    // Marks each byte covered by an expected text or word; the last loop requires every unmarked
    // byte to keep the 0xFF fill.
    std::vector<bool> written(kRecord, false);

    struct Text {
        size_t offset;
        const char* utf8;
    } texts[] = {{EFFINFO_SHORT_NAME_OFFSET, "底片"},
                 {EFFINFO_FULL_NAME_OFFSET, "漸進-底片"},
                 {EFFINFO_DESCRIPTION_OFFSET, "Va 以四片依次捲出畫格。"}};
    for (const Text& t : texts) {
        const size_t length = std::strlen(t.utf8);
        EXPECT_EQ(std::memcmp(record.data() + t.offset, t.utf8, length + 1), 0) << t.utf8;
        // The bound includes the terminating zero. Bytes of a text field after it stay unmarked,
        // so the call may not clear the rest of the field.
        for (size_t i = 0; i <= length; ++i) written[t.offset + i] = true;
    }
    struct Word {
        size_t offset;
        uint32_t value;
    } words[] = {{196, 0},  {200, EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL}, {204, EFFECT_FLAG_VERTICAL},
                 {208, EFFECT_FLAG_VERTICAL}, {212, 1}, {216, 0}, {220, 1}, {248, 1}, {264, 40}};
    for (const Word& w : words) {
        EXPECT_EQ(WordAt(record, w.offset), w.value) << "word at " << w.offset;
        for (size_t i = 0; i < 4; ++i) written[w.offset + i] = true;
    }
    for (size_t i = 0; i < kRecord; ++i) {
        if (!written[i]) {
            EXPECT_EQ(record[i], 0xFF) << "byte " << i << " is the host's";
        }
    }
    // Literal values pin the flag constants themselves: vertical is 0x2000, which leaves 0x0400
    // for horizontal.
    EXPECT_EQ(WordAt(record, 200), 0x2400u);
    EXPECT_EQ(WordAt(record, 204), 0x2000u);
}

TEST(EffInfo, TextsFitTheirFieldsAndFullNameEndsWithShortName) {
    const std::vector<uint8_t> record = Describe(0xFF);
    const std::string shortName(reinterpret_cast<const char*>(record.data() + EFFINFO_SHORT_NAME_OFFSET));
    const std::string fullName(reinterpret_cast<const char*>(record.data() + EFFINFO_FULL_NAME_OFFSET));
    const std::string description(reinterpret_cast<const char*>(record.data() + EFFINFO_DESCRIPTION_OFFSET));
    // Strictly less, because size() leaves out the terminator, which must fit in the field too.
    EXPECT_LT(shortName.size(), size_t{EFFINFO_SHORT_NAME_CAPACITY});
    EXPECT_LT(fullName.size(), size_t{EFFINFO_FULL_NAME_CAPACITY});
    EXPECT_LT(description.size(), size_t{EFFINFO_DESCRIPTION_CAPACITY});
    // Sizes are UTF-8 bytes, three per Chinese character: 2 x 3 = 6, then 6 + 1 + 6 = 13 with the
    // hyphen, and 3 + 10 x 3 = 33.
    EXPECT_EQ(shortName.size(), 6u);
    EXPECT_EQ(fullName.size(), 13u);
    EXPECT_EQ(description.size(), 33u);
    ASSERT_GE(fullName.size(), shortName.size());
    EXPECT_EQ(fullName.substr(fullName.size() - shortName.size()), shortName);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(description.rfind("Va ", 0), 0u);
}

// The second call meets a record already filled in, so a result that depended on earlier contents
// would differ from a single call's.
TEST(EffInfo, RepeatedCallsLeaveTheSameRecord) {
    std::vector<uint8_t> once = Describe(0x5A);
    std::vector<uint8_t> twice(kRecord, 0x5A);
    Module().describe(reinterpret_cast<EffInfo*>(twice.data()));
    Module().describe(reinterpret_cast<EffInfo*>(twice.data()));
    EXPECT_EQ(once, twice);
}

TEST(EffInfo, NullRecordIsAccepted) { EXPECT_EQ(Module().describe(nullptr), 1); }

}  // namespace
