/*
 * Paints two test pictures from nothing but a width and a height. Each function first computes a
 * colour for every pixel and then draws its text, and in DemoFrom an arrow, on top, so the two
 * passes cannot be swapped. Stripe widths, tiles and text scales follow the picture's size but
 * have a lower bound, which keeps divisors above zero and text visible in small pictures.
 */
#include "common/demo_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/text_label.h"

namespace quadroll_common {

namespace {

// Clamping comes first because converting a double outside the range of uint8_t is undefined; the
// shades below do exceed 255.
uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

void DrawCentred(Image& image, int32_t cx, int32_t cy, const std::string& text, int32_t scale, const uint8_t rgb[3],
                 const uint8_t shadow[3]) {
    int32_t w = TextWidth(text, scale), h = TextHeight(text, scale);
    int32_t x = cx - w / 2, y = cy - h / 2;
    // The shadow lies one scale unit right and down and must be drawn first, or it would cover the
    // letters. Centring counts the text alone.
    DrawText(image, x + scale, y + scale, text, scale, shadow);
    DrawText(image, x, y, text, scale, rgb);
}

}  // namespace

Image DemoFrom(int32_t width, int32_t height) {
    Image image(width, height);
    // Quarter colours in roll order: top left, top right, bottom right, bottom left.
    const double colours[4][3] = {{230, 60, 40}, {245, 200, 30}, {40, 170, 80}, {150, 70, 200}};
    const int32_t halfW = width / 2, halfH = height / 2;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bool right = x >= halfW, bottom = y >= halfH;
            int q = !bottom ? (right ? 1 : 0) : (right ? 2 : 3);
            // Brighter toward each quarter's left edge and top, so a mirror image shows.
            double qx = (right ? x - halfW : x) / std::max(1.0, static_cast<double>(width - halfW));
            double qy = (bottom ? y - halfH : y) / std::max(1.0, static_cast<double>(height - halfH));
            // Falls from 1.15 at a quarter's top left to about 0.55 at its bottom right.
            double shade = 1.15 - 0.45 * qx - 0.15 * qy;
            // Pixels with equal x + 2y form the slanted bands. At height 240 a band spans 20: sums
            // 0 to 19 are striped, 20 to 79 plain, and so on, one band in four.
            bool stripe = ((x + 2 * y) / std::max(4, height / 12)) % 4 == 0;
            uint8_t* p = image.Pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                double v = colours[q][c] * shade;
                if (stripe) v = v * 0.55 + 255 * 0.45;
                p[c] = Channel(v);
            }
        }
    }
    const uint8_t white[3] = {255, 255, 255}, dark[3] = {20, 20, 20};
    int32_t scale = std::max(2, height / 22);
    const char* numbers[4] = {"1", "2", "3", "4"};
    const int32_t cx[4] = {halfW / 3, halfW + halfW / 3, halfW + halfW / 3, halfW / 3};
    const int32_t cy[4] = {halfH / 2, halfH / 2, halfH + halfH / 2, halfH + halfH / 2};
    for (int q = 0; q < 4; ++q) DrawCentred(image, cx[q], cy[q], numbers[q], scale, white, dark);
    // An arrow in the top-left quarter points right; mirrored, it points left.
    int32_t aw = halfW / 2, ah = std::max(2, halfH / 10);
    int32_t ax = halfW / 2 - aw / 6, ay = halfH - 3 * ah;
    FillRect(image, ax, ay, aw, ah, white);
    // The head is built from one-pixel columns that lose a pixel of height each while their top
    // sinks by half a pixel, so it stays centred on the shaft. With ah = 10 the first column is 30
    // tall and the last 11.
    for (int32_t i = 0; i < 2 * ah; ++i) FillRect(image, ax + aw + i, ay - ah + i / 2, 1, 3 * ah - i, white);
    int32_t small = std::max(1, scale / 3);
    DrawCentred(image, halfW + halfW * 2 / 3, height - halfH / 5, "FROM", small, white, dark);
    return image;
}

Image DemoTo(int32_t width, int32_t height) {
    Image image(width, height);
    const double ringX = width * 0.68, ringY = height * 0.32;
    const double ringStep = std::max(4.0, height / 14.0);
    const int32_t floorY = height * 3 / 4;
    const int32_t tile = std::max(2, width / 16);
    for (int32_t y = 0; y < height; ++y) {
        double t = static_cast<double>(y) / std::max(1, height - 1);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.Pixel(x, y);
            double r = 20 + 10 * t, g = 30 + 120 * t, b = 110 + 60 * t;
            double d = std::hypot(x - ringX, y - ringY);
            // The cap keeps the value small before it is converted to int.
            int ring = static_cast<int>(std::min(d / ringStep, 1000.0));
            // Bands 0, 2 and 4 are coloured, with red going 250, 210, 170; the odd bands between
            // them leave the sky showing.
            if (ring < 6 && ring % 2 == 0) r = 250 - 20 * ring, g = 220 - 25 * ring, b = 60;
            // Comes after the rings, so the floor covers them where they reach this low, as in
            // very small pictures.
            if (y >= floorY) {
                bool dark = ((x / tile) + ((y - floorY) / tile)) % 2 == 0;
                r = dark ? 40 : 230, g = dark ? 40 : 230, b = dark ? 60 : 240;
            }
            p[0] = Channel(r), p[1] = Channel(g), p[2] = Channel(b);
        }
    }
    const uint8_t white[3] = {255, 255, 255}, dark[3] = {10, 10, 40};
    DrawCentred(image, width / 4, height * 3 / 8, "TO", std::max(2, height / 18), white, dark);
    return image;
}

}  // namespace quadroll_common
