// picture_limits.h - the largest pictures and picture files quadroll
// takes: the CLI, quadroll.wasm and the page (whose JavaScript constants
// are generated from this file).
//
// A side of at most kMaxSide and an area of at most kMaxArea keep every
// byte offset of a host picture well inside 32 bits. kMaxInputBytes bounds
// a picture file before any of it is read: 1 GiB is far above what the
// largest accepted picture needs in any of the formats read, even
// uncompressed.
// SizeProblem says what is wrong with a width x height ("size 0x9 is empty",
// "size 90000x90000 is too large (...)"), or returns "" when it is fine;
// SizeFits is the same as a yes or no.
#pragma once

#include <cstdint>
#include <string>

namespace quadroll_common {

constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxArea = 64LL * 1024 * 1024;
constexpr int64_t kMaxInputBytes = 1LL << 30;

constexpr bool SizeFits(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxArea;
}

inline std::string SizeProblem(int64_t width, int64_t height) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width < 1 || height < 1) return "size " + size + " is empty";
    if (!SizeFits(width, height))
        return "size " + size + " is too large (at most " + std::to_string(kMaxSide) + " pixels a side and " +
               std::to_string(kMaxArea / (1024 * 1024)) + " Mpixels)";
    return {};
}

}  // namespace quadroll_common
