// picture_fixtures.h - small picture files built in memory for the tests:
// PNG and JPEG through the reference libraries' own encoders, BMP field by
// field so that every header variant (and every broken one) can be made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli_testing {

// Top-down packed RGB.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Deterministic noise (the same seed gives the same picture).
Pixels Noise(int width, int height, uint32_t seed);
// Smooth gradients, which lossy coding keeps close.
Pixels Gradient(int width, int height);

// PNG via libpng's simplified writer. `channels`: 1 gray, 2 gray+alpha,
// 3 RGB, 4 RGBA; `sixteen` writes 16-bit samples (value * 257, so each
// decodes back to value); `palette` writes RGB through a colour map (the
// picture must hold at most 256 colours).
std::string PngFile(const Pixels& picture, int channels = 3, bool sixteen = false, bool palette = false);

// `jpeg` with an Exif block (APP1) after its start marker whose IFD0 holds
// Orientation `orientation`, in big- or little-endian TIFF; `ifd` moves the IFD.
std::string WithExif(const std::string& jpeg, int orientation, bool big_endian = false, uint32_t ifd = 8);

struct JpegOptions {
    int quality = 95;
    bool progressive = false;
    bool arithmetic = false;
    bool gray = false;
    bool cmyk = false;  // written from RGB as inverted (Adobe) inks
    bool scan_per_component = false;  // sequential, but one scan per component
    // Progressive, each coefficient of each component in scans of its own,
    // refined twice: 3 + 3 * 63 * 3 = 570 scans, a valid file.
    bool many_scans = false;
    int repeated_scans = 0;           // copies of the last scan added before the end marker
};
std::string JpegFile(const Pixels& picture, const JpegOptions& options = {});
// `jpeg` with its last scan's coded data cut to `keep` bytes and the end
// marker straight after: a download cut short that still looks finished.
std::string EndLastScanEarly(const std::string& jpeg, size_t keep);

// A BMP as its fields say. Pixel values are packed `bits` wide into rows
// padded to 4 bytes, first stored row first (the bottom line unless the
// height is negative).
struct BmpFile {
    uint32_t header_size = 40;  // 12, 40, 108, 124 ...
    int32_t width = 0, height = 0;
    uint16_t bits = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;    // after a 40-byte header, or inside a larger one
    std::vector<uint8_t> palette;   // B, G, R (, 0) per entry, as stored
    uint32_t colours_used = 0;
    std::vector<uint32_t> values;   // one per pixel, stored order; none: every pixel 0
    bool pad_last_row = true;

    std::string Bytes() const;
};

// The BMP of `picture` at 24 bits, bottom-up (top_down: negative height).
std::string Bmp24(const Pixels& picture, bool top_down = false);

}  // namespace cli_testing
