/*
 * Fills the record by fixed byte offsets, texts through LoadText straight into the record and
 * words through StoreWord, so the layout never depends on a compiler's struct padding.
 */
#include "host/eff_info.h"

#include "host/texts.h"

namespace quadroll {

namespace {

// Storing byte by byte also frees offset from any alignment need. The styles word 0x2400 becomes
// 00 24 00 00 at bytes 200 to 203.
void StoreWord(EffInfo* info, int offset, uint32_t value) {
    // Little-endian whatever the build's byte order.
    for (int i = 0; i < 4; ++i) info->bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

char* TextField(EffInfo* info, int offset) { return reinterpret_cast<char*>(info->bytes + offset); }

}  // namespace

int32_t DescribeEffect(EffInfo* info) {
    if (info == nullptr) return 1;
    // Each offset must go with its own capacity: the full name's 20 bytes from 45 end exactly
    // where the description starts, at 65.
    LoadText(TEXT_ID_FULL_NAME, TextField(info, EFFINFO_FULL_NAME_OFFSET), EFFINFO_FULL_NAME_CAPACITY);
    LoadText(TEXT_ID_SHORT_NAME, TextField(info, EFFINFO_SHORT_NAME_OFFSET), EFFINFO_SHORT_NAME_CAPACITY);
    LoadText(TEXT_ID_DESCRIPTION, TextField(info, EFFINFO_DESCRIPTION_OFFSET),
             EFFINFO_DESCRIPTION_CAPACITY);
    StoreWord(info, EFFINFO_WORD_196_OFFSET, EFFINFO_WORD_196_VALUE);
    StoreWord(info, EFFINFO_STYLES_OFFSET, EFFINFO_STYLES_VALUE);
    StoreWord(info, EFFINFO_STYLE_204_OFFSET, EFFINFO_STYLE_204_VALUE);
    StoreWord(info, EFFINFO_STYLE_208_OFFSET, EFFINFO_STYLE_208_VALUE);
    StoreWord(info, EFFINFO_WORD_212_OFFSET, EFFINFO_WORD_212_VALUE);
    StoreWord(info, EFFINFO_WORD_216_OFFSET, EFFINFO_WORD_216_VALUE);
    StoreWord(info, EFFINFO_WORD_220_OFFSET, EFFINFO_WORD_220_VALUE);
    StoreWord(info, EFFINFO_WORD_248_OFFSET, EFFINFO_WORD_248_VALUE);
    StoreWord(info, EFFINFO_WORD_264_OFFSET, EFFINFO_WORD_264_VALUE);
    return 1;
}

}  // namespace quadroll
