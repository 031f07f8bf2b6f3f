// option_values.h - the option values CLI11 does not parse by itself.
//
// ParseSize reads "WxH" (pixels) and ParseRect "X,Y,W,H" (pixels, X, Y the
// top-left corner from the picture's top-left). Both throw UsageError naming
// the option for a malformed value; ParseSize also applies CheckPictureSize.
// Whether a rectangle fits its picture is CheckRect's job (transition.h).
#pragma once

#include <string>

#include "tools/quadroll/module/transition.h"

namespace quadroll_cli {

Size ParseSize(const std::string& option, const std::string& text);
Rect ParseRect(const std::string& option, const std::string& text);

// --style (horizontal|vertical, already checked), --reverse and --rect
// (empty: the whole picture) as one transition's settings.
TransitionSettings ParseRollOptions(const std::string& style, bool reverse, const std::string& rect);

}  // namespace quadroll_cli
