/*
 * Turns option text into sizes, rectangles and roll settings, so that a malformed value ends in a
 * UsageError before any drawing starts. ParseSize and ParseRect share Numbers, which tells
 * malformed text (it returns false) from a run too long to hold (it sets a flag), and each case
 * gets its own message. ParseRollOptions calls ParseRect only when a rectangle was given.
 */
#include "tools/quadroll/commands/option_values.h"


#include "tools/quadroll/plumbing/cli_error.h"
#include "tools/quadroll/pictures/image_file.h"

namespace quadroll_cli {

namespace {

// Splits `text` at `separator` into exactly `count` runs of 1 to 9 digits,
// so every value fits an int32 before any range check looks at it.
// *too_long reports a run of more than 9 digits.
bool Numbers(const std::string& text, char separator, size_t count, int64_t* values, bool* too_long) {
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        // The last run takes all the text that is left, so a surplus separator lands inside it and
        // fails the digit test: "1x2x3" leaves "2x3".
        size_t end = i + 1 < count ? text.find(separator, start) : text.size();
        if (end == std::string::npos || end == start) return false;
        for (size_t k = start; k < end; ++k)
            if (text[k] < '0' || text[k] > '9') return false;
        if (end - start > 9) {
            *too_long = true;
            // The loop goes on, so a malformed run further along still returns false. The 0
            // reaches no result, as both callers throw on the flag.
            values[i] = 0;
        } else {
            values[i] = std::stoll(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

Size ParseSize(const std::string& option, const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c == 'X') c = 'x';
    int64_t v[2];
    bool tooLong = false;
    if (!Numbers(lower, 'x', 2, v, &tooLong)) throw UsageError(option + " " + text + ": expected WIDTHxHEIGHT, like 640x360");
    if (tooLong) throw UsageError(option + ": size " + text + " is too large");
    // Numbers lets 0 through; this refuses it, and bounds both sides before they are narrowed to
    // int32.
    CheckPictureSize(option, v[0], v[1]);
    return Size{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])};
}

Rect ParseRect(const std::string& option, const std::string& text) {
    int64_t v[4];
    bool tooLong = false;
    if (!Numbers(text, ',', 4, v, &tooLong))
        throw UsageError(option + " " + text + ": expected X,Y,WIDTH,HEIGHT in pixels, like 0,0,320,240");
    for (int64_t x : v)
        if (x > kMaxSide) tooLong = true;
    if (tooLong) throw UsageError(option + " " + text + ": the rectangle reaches outside the picture");
    return Rect{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                static_cast<int32_t>(v[3])};
}

TransitionSettings ParseRollOptions(const std::string& style, bool reverse, const std::string& rect) {
    TransitionSettings settings;
    settings.style = style == "vertical" ? Style::kVertical : Style::kHorizontal;
    settings.reverse = reverse;
    if (!rect.empty()) {
        // RunRender and RunJoin test this flag before they call CheckRect.
        settings.whole_picture = false;
        settings.rect = ParseRect("--rect", rect);
    }
    return settings;
}

}  // namespace quadroll_cli
