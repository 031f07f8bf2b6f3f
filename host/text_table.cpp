// The texts for platforms without string-table resources, in UTF-8.
#include <cstring>

#include "host/quadroll_plugin.h"
#include "host/texts.h"

namespace quadroll {

namespace {

struct Text {
    int32_t id;
    const char* utf8;
};

// Each QUADROLL_TEXT entry in the included list expands to one initializer of this array.
constexpr Text kTexts[] = {
#define QUADROLL_TEXT(id, utf8) {id, utf8},
#include "host/text_list.inc"
#undef QUADROLL_TEXT
};

}  // namespace

void LoadText(int32_t id, char* dst, int32_t capacity) {
    // Keeps capacity - 1 from going negative and turning into a huge size_t below.
    if (capacity <= 0) return;
    for (const Text& text : kTexts) {
        if (text.id != id) continue;
        size_t length = std::strlen(text.utf8);
        // A capacity of 20 copies at most 19 bytes, leaving dst[19] for the NUL.
        if (length > static_cast<size_t>(capacity - 1)) length = static_cast<size_t>(capacity - 1);
        std::memcpy(dst, text.utf8, length);
        dst[length] = '\0';
        return;
    }
}

}  // namespace quadroll
