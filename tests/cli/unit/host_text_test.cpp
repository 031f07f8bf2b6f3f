// The module's texts on a UTF-8 terminal: UTF-8 kept, code page 950
// converted, anything else escaped.
#include <gtest/gtest.h>

#include <string>

#include "cli/module/host_text.h"

namespace quadroll_cli {
namespace {

TEST(HostTextTest, Utf8KeptCodePage950ConvertedTheRestEscaped) {
    struct Case {
        std::string bytes, text, encoding;
    } cases[] = {
        {"\xe5\xba\x95\xe7\x89\x87", "底片", "UTF-8"},
        {"Va \xe4\xbb\xa5", "Va 以", "UTF-8"},
        {"", "", "UTF-8"},
        {"\xa9\xb3\xa4\xf9", "底片", "code page 950"},  // 底片 as the Windows module hands it over
        {"\xba\xa5\xb6\x69-\xa9\xb3\xa4\xf9", "漸進-底片", "code page 950"},
        {"ab\xff", "ab\\xff", "unreadable bytes"},
        {"x\xe5", "x\\xe5", "unreadable bytes"},  // a lead byte cut short in either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HexBytes(c.bytes));
        std::string encoding;
        EXPECT_EQ(TextAsUtf8(c.bytes, &encoding), c.text);
        EXPECT_EQ(encoding, c.encoding);
    }
    EXPECT_EQ(HexBytes("\xe5\xba\x95 "), "e5 ba 95 20");
}

}  // namespace
}  // namespace quadroll_cli
