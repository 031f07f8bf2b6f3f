// number_text.h - a number as the program writes it, in messages and in
// ffmpeg's options alike: six significant digits, no trailing zeros
// ("2", "0.04", "29.97").
#pragma once

#include <cstdio>
#include <string>

namespace quadroll_cli {

inline std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace quadroll_cli
