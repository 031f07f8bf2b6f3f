/*
 * Measures and draws short labels. DrawText has the easy font lay the text out as unscaled quads,
 * reduces each quad to its bounding box, magnifies that by scale and passes it to FillRect, which
 * does the clipping and writes the pixels.
 */
#include "common/text_label.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quadroll_common {

namespace {

struct Vertex {
    float x, y, z;
    unsigned char color[4];
};
static_assert(sizeof(Vertex) == 16, "the easy font writes 16-byte vertices");

}  // namespace

int32_t TextWidth(const std::string& text, int32_t scale) {
    // The font's functions take a non-const char*, hence the copy.
    std::string copy = text;
    return stb_easy_font_width(copy.data()) * scale;
}

int32_t TextHeight(const std::string& text, int32_t scale) {
    std::string copy = text;
    return stb_easy_font_height(copy.data()) * scale;
}

void FillRect(Image& image, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t rgb[3]) {
    // Clipping leaves a half-open range: x = -3 with width 5 fills columns 0 and 1. A rectangle
    // wholly outside gives an empty range.
    int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    int32_t x1 = std::min(x + width, image.width), y1 = std::min(y + height, image.height);
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t col = x0; col < x1; ++col) std::copy(rgb, rgb + 3, image.Pixel(col, row));
}

void DrawText(Image& image, int32_t x, int32_t y, const std::string& text, int32_t scale, const uint8_t rgb[3]) {
    std::string copy = text;
    // About 270 bytes a character, by the font's own estimate; leave room.
    std::vector<Vertex> vertices(copy.size() * 40 + 16);
    // The byte size passed here bounds what the font writes; the return value counts quads, four
    // vertices each.
    int quads = stb_easy_font_print(0.0f, 0.0f, copy.data(), nullptr, vertices.data(),
                                    static_cast<int>(vertices.size() * sizeof(Vertex)));
    for (int q = 0; q < quads; ++q) {
        const Vertex* v = &vertices[static_cast<size_t>(q) * 4];
        float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
        for (int k = 1; k < 4; ++k) {
            minX = std::min(minX, v[k].x), maxX = std::max(maxX, v[k].x);
            minY = std::min(minY, v[k].y), maxY = std::max(maxY, v[k].y);
        }
        // The font places its quads on whole pixels, a small range.
        auto px = [](float f) { return static_cast<int32_t>(std::lround(f)); };
        // With x = 10 and scale 3, a quad from 2 to 5 fills columns 16 to 24.
        FillRect(image, x + px(minX) * scale, y + px(minY) * scale, (px(maxX) - px(minX)) * scale,
                 (px(maxY) - px(minY)) * scale, rgb);
    }
}

}  // namespace quadroll_common
