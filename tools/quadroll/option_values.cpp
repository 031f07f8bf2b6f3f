/*
 * Turns the text of size and rectangle options into numbers, or throws a UsageError that quotes
 * the option and its text. Each parser matches the whole text against a pattern first, so Number
 * receives nothing but digits. A number that is too long clears a flag shared by all parts, which
 * is tested once they are all converted.
 */
#include "tools/quadroll/option_values.h"

#include <regex>

#include "tools/quadroll/cli_error.h"
#include "tools/quadroll/image_file.h"

namespace quadroll_cli {

namespace {

// Digits only, at most 9 of them, so the value fits an int32 before any
// range check looks at it.
int64_t Number(const std::string& digits, bool* fits) {
    // Leading zeros count as digits too, so 0000000640 is refused although its value is small.
    if (digits.size() > 9) {
        *fits = false;
        return 0;
    }
    return std::stoll(digits);
}

}  // namespace

Size ParseSize(const std::string& option, const std::string& text) {
    static const std::regex form(R"(^(\d+)[xX](\d+)$)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) throw UsageError(option + " " + text + ": expected WIDTHxHEIGHT, like 640x360");
    bool fits = true;
    int64_t w = Number(m[1], &fits), h = Number(m[2], &fits);
    if (!fits) throw UsageError(option + " " + text + ": size is too large");
    CheckPictureSize(option, w, h);
    return Size{static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

Rect ParseRect(const std::string& option, const std::string& text) {
    static const std::regex form(R"(^(\d+),(\d+),(\d+),(\d+)$)");
    std::smatch m;
    if (!std::regex_match(text, m, form))
        throw UsageError(option + " " + text + ": expected X,Y,WIDTH,HEIGHT in pixels, like 0,0,320,240");
    bool fits = true;
    int64_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = Number(m[i + 1], &fits);
    // A zero width or height passes here, and so does a rectangle larger than the actual picture,
    // whose size is not known at this point.
    for (int64_t x : v)
        if (x > kMaxSide) fits = false;
    if (!fits) throw UsageError(option + " " + text + ": the rectangle reaches outside the picture");
    return Rect{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                static_cast<int32_t>(v[3])};
}

}  // namespace quadroll_cli
