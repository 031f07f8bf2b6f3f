// image_file.h - reading, fitting and writing pictures, through stb.
//
// LoadImage reads PNG, JPEG or BMP (whatever stb_image decodes) as RGB and
// throws Failure naming the file when it is missing, unreadable or not a
// picture, and UsageError when its size is outside CheckPictureSize.
// FitImage scales a picture to cover width x height without distortion and
// crops the overflow evenly from both sides; CoverCrop is the part it keeps.
// WritePng writes through an OutputFile: whole or not at all.
#pragma once

#include <string>

#include "tools/quadroll/picture.h"

namespace quadroll_cli {

// Largest side and area the program accepts; a host picture of that size
// keeps every byte offset well inside 32 bits.
constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxArea = 64LL * 1024 * 1024;

// Throws UsageError "<what>: ..." for a side below 1, a side above kMaxSide
// or an area above kMaxArea.
void CheckPictureSize(const std::string& what, int64_t width, int64_t height);

struct CropBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The largest centred part of a width x height picture that has the aspect
// of target_width x target_height (at least one pixel a side).
CropBox CoverCrop(int32_t width, int32_t height, int32_t target_width, int32_t target_height);

Image LoadImage(const std::string& path);
Image FitImage(const Image& image, int32_t width, int32_t height);
void WritePng(const Image& image, const std::string& path);

}  // namespace quadroll_cli
