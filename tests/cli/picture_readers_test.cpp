// The picture readers take what common writers produce: every PNG colour
// type, baseline, progressive, arithmetic-coded, grey and CMYK JPEGs, and
// the BMP variants in use (core and extended headers, palettes of 1 to 8
// bits, 16 and 32 bits with and without bit fields, top-down rows, a last
// row without padding). Lossless files must decode exactly; JPEGs closely.
// What they refuse, and how, is in hostile_input_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/cli/picture_fixtures.h"
#include "cli/plumbing/cli_error.h"
#include "cli/pictures/picture_readers.h"

using namespace cli_testing;

namespace {

quadroll_cli::Image Decode(const std::string& bytes) {
    quadroll_cli::ByteSource source("test", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return quadroll_cli::DecodePicture(source);
}

// A BMP of `w` x `h` at `bits` bits whose pixel (x, y) (top-down) holds
// value(x, y); colour(x, y) is what it must show.
struct BmpCase {
    const char* name;
    std::function<void(BmpFile&)> setup;
    std::function<uint32_t(int, int)> value;
    std::function<uint32_t(int, int)> colour;  // 0xRRGGBB
};

uint32_t Rgb(const Pixels& p, int x, int y) {
    const uint8_t* q = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    return uint32_t{q[0]} << 16 | uint32_t{q[1]} << 8 | q[2];
}

TEST(PictureReaders, BmpVariants) {
    const int w = 7, h = 5;
    const Pixels noise = Noise(w, h, 9);
    auto n = [&](int x, int y) { return Rgb(noise, x, y); };
    // Stored little-endian, B G R (X) bytes read as one number are 0x(XX)RRGGBB.
    auto bgr = n;
    // Palettes: entry i is the colour 0x010203 * (i * 13 % 256 / 3 ...), BGR0 stored.
    auto paletteOf = [](int entries, int entry_size) {
        std::vector<uint8_t> p;
        for (int i = 0; i < entries; ++i) {
            p.push_back(static_cast<uint8_t>(i * 7));        // B
            p.push_back(static_cast<uint8_t>(255 - i * 3));  // G
            p.push_back(static_cast<uint8_t>(i * 11));       // R
            if (entry_size == 4) p.push_back(0);
        }
        return p;
    };
    auto paletteColour = [](uint32_t i) {
        return uint32_t{static_cast<uint8_t>(i * 11)} << 16 | uint32_t{static_cast<uint8_t>(255 - i * 3)} << 8 |
               static_cast<uint8_t>(i * 7);
    };
    auto index = [](int bits) { return [bits](int x, int y) { return static_cast<uint32_t>((x * 3 + y * 5) % (1 << bits)); }; };
    auto indexColour = [&](int bits) { return [&, bits](int x, int y) { return paletteColour(index(bits)(x, y)); }; };
    // 5-bit channels at 0 or 31 only, so any correct scaling gives 0 or 255.
    auto bits555 = [&](int x, int y) {
        uint32_t c = n(x, y);
        return ((c >> 23) & 1) * 0x7c00 | ((c >> 15) & 1) * 0x03e0 | ((c >> 7) & 1) * 0x001f;
    };
    auto colour555 = [&](int x, int y) {
        uint32_t c = n(x, y);
        return ((c >> 23) & 1) * 0xff0000 | ((c >> 15) & 1) * 0x00ff00 | ((c >> 7) & 1) * 0x0000ff;
    };
    // Every 5-bit level: each must land on the nearest 8-bit value, v * 255 / 31 rounded.
    auto level = [](int x, int y, int c) { return static_cast<uint32_t>((x * 5 + y * 11 + c * 7) % 32); };
    auto levels555 = [&](int x, int y) { return level(x, y, 0) << 10 | level(x, y, 1) << 5 | level(x, y, 2); };
    auto levelColour = [&](int x, int y) {
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c) rgb = rgb << 8 | (level(x, y, c) * 255 + 15) / 31;
        return rgb;
    };
    auto bits565 = [&](int x, int y) {
        uint32_t c = n(x, y);
        return ((c >> 23) & 1) * 0xf800 | ((c >> 15) & 1) * 0x07e0 | ((c >> 7) & 1) * 0x001f;
    };

    const BmpCase cases[] = {
        {"24 bits, bottom-up", [](BmpFile&) {}, bgr, n},
        {"24 bits, top-down", [&](BmpFile& b) { b.height = -h; }, bgr, n},
        {"24 bits, last row unpadded", [](BmpFile& b) { b.pad_last_row = false; }, bgr, n},
        {"24 bits, core header", [](BmpFile& b) { b.header_size = 12; }, bgr, n},
        {"32 bits, plain", [](BmpFile& b) { b.bits = 32; }, bgr, n},
        {"32 bits, bit fields in a V4 header, RGBA order",
         [](BmpFile& b) {
             b.bits = 32, b.header_size = 108, b.compression = 3;
             b.masks = {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
         },
         [&](int x, int y) { return n(x, y) >> 16 | (n(x, y) & 0xff00) | (n(x, y) & 0xff) << 16 | 0x80000000u; }, n},
        {"32 bits, bit fields after a 40-byte header, top-down",
         [&](BmpFile& b) { b.bits = 32, b.compression = 3, b.height = -h, b.masks = {0xff0000, 0xff00, 0xff}; }, bgr, n},
        {"16 bits, 5-5-5", [](BmpFile& b) { b.bits = 16; }, bits555, colour555},
        {"16 bits, 5-5-5 bit fields, every level", [](BmpFile& b) { b.bits = 16, b.compression = 3, b.masks = {0x7c00, 0x03e0, 0x001f}; },
         levels555, levelColour},
        {"16 bits, 5-6-5 bit fields", [](BmpFile& b) { b.bits = 16, b.compression = 3, b.masks = {0xf800, 0x07e0, 0x001f}; },
         bits565, colour555},
        {"8 bits, full palette", [&](BmpFile& b) { b.bits = 8, b.palette = paletteOf(256, 4); }, index(8), indexColour(8)},
        {"8 bits, 40 colours used", [&](BmpFile& b) { b.bits = 8, b.colours_used = 40, b.palette = paletteOf(40, 4); },
         [](int x, int y) { return static_cast<uint32_t>((x + 7 * y) % 40); },
         [&](int x, int y) { return paletteColour(static_cast<uint32_t>((x + 7 * y) % 40)); }},
        {"8 bits, core header", [&](BmpFile& b) { b.header_size = 12, b.bits = 8, b.palette = paletteOf(256, 3); },
         index(8), indexColour(8)},
        {"4 bits", [&](BmpFile& b) { b.bits = 4, b.palette = paletteOf(16, 4); }, index(4), indexColour(4)},
        {"1 bit, top-down", [&](BmpFile& b) { b.bits = 1, b.height = -h, b.palette = paletteOf(2, 4); }, index(1),
         indexColour(1)},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFile bmp;
        bmp.width = w, bmp.height = h;
        c.setup(bmp);
        const bool topDown = bmp.height < 0;
        for (int i = 0; i < h; ++i)
            for (int x = 0; x < w; ++x) bmp.values.push_back(c.value(x, topDown ? i : h - 1 - i));
        quadroll_cli::Image image = Decode(bmp.Bytes());
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = image.Pixel(x, y);
                ASSERT_EQ(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2], c.colour(x, y)) << x << "," << y;
            }
    }
}

TEST(PictureReaders, PngColourTypes) {
    const Pixels noise = Noise(11, 6, 4);
    Pixels gray = noise;  // what a grey PNG of the red channel shows
    for (size_t i = 0; i < gray.rgb.size(); i += 3) gray.rgb[i + 1] = gray.rgb[i + 2] = gray.rgb[i];
    Pixels few = noise;  // 4 colours, for the palette
    for (uint8_t& b : few.rgb) b &= 0x80;
    // One colour, 2048 x 2048: deflate packs it hundreds to one, near its
    // best, which the "too short for its size" guard must still let through.
    Pixels flat;
    flat.width = flat.height = 2048;
    flat.rgb.assign(size_t{2048} * 2048 * 3, 0x5a);
    struct Case {
        const char* name;
        std::string file;
        const Pixels& expect;
    } cases[] = {
        {"RGB", PngFile(noise), noise},
        {"RGBA, alpha dropped", PngFile(noise, 4), noise},
        {"grey", PngFile(noise, 1), gray},
        {"grey and alpha", PngFile(noise, 2), gray},
        {"16-bit RGB", PngFile(noise, 3, true), noise},
        {"palette", PngFile(few, 3, false, true), few},
        {"one colour, packed hundreds to one", PngFile(flat), flat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quadroll_cli::Image image = Decode(c.file);
        ASSERT_EQ(image.width, c.expect.width);
        ASSERT_EQ(image.height, c.expect.height);
        EXPECT_EQ(image.rgb, c.expect.rgb);
    }
}

TEST(PictureReaders, JpegKinds) {
    const Pixels smooth = Gradient(40, 24);
    Pixels gray = smooth;
    for (size_t i = 0; i < gray.rgb.size(); i += 3) gray.rgb[i + 1] = gray.rgb[i + 2] = gray.rgb[i];
    struct Case {
        const char* name;
        JpegOptions options;
        const Pixels& expect;
    } cases[] = {
        {"baseline", {}, smooth},
        {"progressive", {.progressive = true}, smooth},
        {"arithmetic-coded", {.arithmetic = true}, smooth},
        {"progressive and arithmetic-coded", {.progressive = true, .arithmetic = true}, smooth},
        {"grey", {.gray = true}, gray},
        {"CMYK, inverted inks", {.cmyk = true}, smooth},
        {"sequential, a scan per component", {.scan_per_component = true}, smooth},
        {"arithmetic-coded, a scan per component", {.arithmetic = true, .scan_per_component = true}, smooth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quadroll_cli::Image image = Decode(JpegFile(smooth, c.options));
        ASSERT_EQ(image.width, c.expect.width);
        ASSERT_EQ(image.height, c.expect.height);
        long worst = 0;
        for (size_t i = 0; i < image.rgb.size(); ++i)
            worst = std::max(worst, std::labs(long{image.rgb[i]} - long{c.expect.rgb[i]}));
        EXPECT_LE(worst, 12);
    }
}

// A photo is read the way up its Exif block says, as viewers show it. The
// picture's quadrants are flat colours; each row says which stored quadrant
// must show in each shown quadrant (0 top left, 1 top right, 2 bottom
// left, 3 bottom right).
TEST(PictureReaders, JpegExifOrientation) {
    const int w = 32, h = 16;
    const uint32_t colours[4] = {0xd02020, 0x20d020, 0x2020d0, 0xe0e0e0};
    Pixels stored{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colours[(y >= h / 2) * 2 + (x >= w / 2)];
            uint8_t* p = &stored.rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c);
        }
    const std::string jpeg = JpegFile(stored);
    const struct {
        const char* name;
        std::string file;
        bool sides_swapped;
        int shown[4];
    } cases[] = {
        {"no Exif block", jpeg, false, {0, 1, 2, 3}},
        {"1, as stored", WithExif(jpeg, 1, false), false, {0, 1, 2, 3}},
        {"2, mirrored left and right", WithExif(jpeg, 2, false), false, {1, 0, 3, 2}},
        {"3, turned half way", WithExif(jpeg, 3, false), false, {3, 2, 1, 0}},
        {"4, mirrored top and bottom", WithExif(jpeg, 4, false), false, {2, 3, 0, 1}},
        {"5, transposed", WithExif(jpeg, 5, false), true, {0, 2, 1, 3}},
        {"6, a quarter turn clockwise", WithExif(jpeg, 6, false), true, {2, 0, 3, 1}},
        {"6, big-endian", WithExif(jpeg, 6, true), true, {2, 0, 3, 1}},
        {"7, transposed the other way", WithExif(jpeg, 7, false), true, {3, 1, 2, 0}},
        {"8, a quarter turn anticlockwise", WithExif(jpeg, 8, false), true, {1, 3, 0, 2}},
        {"9, no such orientation", WithExif(jpeg, 9, false), false, {0, 1, 2, 3}},
        {"6 in an IFD past the block's end", WithExif(jpeg, 6, false, 4000), false, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quadroll_cli::Image image = Decode(c.file);
        ASSERT_EQ(image.width, c.sides_swapped ? h : w);
        ASSERT_EQ(image.height, c.sides_swapped ? w : h);
        Pixels shown{image.width, image.height, image.rgb};
        for (int q = 0; q < 4; ++q) {
            // The middle of shown quadrant q, away from the colours' edges.
            const int x = image.width / 4 + (q % 2) * image.width / 2, y = image.height / 4 + (q / 2) * image.height / 2;
            const uint32_t got = Rgb(shown, x, y), want = colours[c.shown[q]];
            for (int shift : {16, 8, 0})
                EXPECT_LE(std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)), 12) << "quadrant " << q;
        }
    }
}

}  // namespace
