// png_file.h - RGBA images to and from PNG files, through Debian's libpng.
//
// WritePng stores the colour only (8-bit RGB); ReadPng returns RGBA with
// alpha 0xFF where the file has none. Both return false, with a message in
// *error, when the file cannot be written or read.
#pragma once

#include <string>

#include "tests/frei0r/rgba_image.h"

namespace frei0r_testing {

bool WritePng(const std::string& path, const RgbaImage& image, std::string* error);
bool ReadPng(const std::string& path, RgbaImage* image, std::string* error);

}  // namespace frei0r_testing
