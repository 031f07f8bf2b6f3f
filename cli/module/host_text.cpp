/*
 * Makes text of uncertain encoding printable by trying the strictest reading first. A byte string
 * that passes as UTF-8 is returned untouched, the next attempt is an iconv conversion, and
 * escaping is the last resort, which cannot fail. Each outcome also sets the encoding label.
 */
#include "cli/module/host_text.h"

#include <iconv.h>

#include <cstdint>
#include <cstdio>

namespace quadroll_cli {

namespace {

bool IsUtf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        // Continuation bytes that follow a lead byte; 9 for a byte that leads nothing.
        const size_t more = c < 0x80 ? 0 : c < 0xC2 ? 9 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF5 ? 3 : 9;
        // Catches a sequence cut off by the end: "e5 ba" needs two more bytes, and 0 + 2 >= 2
        // rejects it before the loop reads beyond the string.
        if (more == 9 || i + more >= bytes.size()) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<uint8_t>(bytes[i + k]) >> 6) != 0x2) return false;
        i += more + 1;
    }
    return true;
}

bool FromCodePage950(const std::string& bytes, std::string* out) {
    iconv_t cd = iconv_open("UTF-8", "CP950");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv takes a pointer to non-const input, hence the copy.
    std::string in = bytes;
    // Four bytes is the longest UTF-8 character, so this leaves ample room.
    std::string result(bytes.size() * 4 + 4, '\0');
    char* inp = in.data();
    char* outp = result.data();
    size_t inLeft = in.size(), outLeft = result.size();
    // Both conditions are needed, so out is written only when the entire input was converted.
    const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return false;
    result.resize(result.size() - outLeft);
    *out = result;
    return true;
}

}  // namespace

std::string TextAsUtf8(const std::string& bytes, std::string* encoding) {
    if (IsUtf8(bytes)) {
        *encoding = "UTF-8";
        return bytes;
    }
    std::string converted;
    if (FromCodePage950(bytes, &converted)) {
        *encoding = "code page 950";
        return converted;
    }
    *encoding = "unreadable bytes";
    std::string escaped;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x20 && b < 0x7F) {
            escaped += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            escaped += hex;
        }
    }
    return escaped;
}

std::string HexBytes(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        char hex[4];
        // The cast keeps a negative char from widening to something like ffffffe5.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<uint8_t>(c));
        if (!text.empty()) text += ' ';
        text += hex;
    }
    return text;
}

}  // namespace quadroll_cli
