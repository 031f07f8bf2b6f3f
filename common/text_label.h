// text_label.h - short ASCII labels drawn into an Image with the stb easy
// font (a blocky font about 7 pixels high), magnified by an integer `scale`.
//
// (x, y) is the top-left corner of the text in image pixels; whatever falls
// outside the image is clipped. TextWidth/TextHeight give the size drawn.
#pragma once

#include <cstdint>
#include <string>

#include "common/image.h"

namespace quadroll_common {

int32_t TextWidth(const std::string& text, int32_t scale);
int32_t TextHeight(const std::string& text, int32_t scale);
void DrawText(Image& image, int32_t x, int32_t y, const std::string& text, int32_t scale, const uint8_t rgb[3]);

// A filled rectangle, clipped to the image.
void FillRect(Image& image, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t rgb[3]);

}  // namespace quadroll_common
