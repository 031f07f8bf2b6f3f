// Writes the seed corpus of fuzz_picture_readers into the folder named on
// the command line: one small file per reader path worth reaching (each
// PNG colour type, each JPEG coding, each BMP header and depth, and the
// JPEG shapes refused for the work or the rows they would cost).
// Build: cmake --build --preset release --target make_picture_corpus
// Run:   build/release/bin/make_picture_corpus fuzz/picture_corpus
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/cli/picture_fixtures.h"

using namespace cli_testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_picture_corpus FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    };
    const Pixels noise = Noise(5, 3, 1), smooth = Gradient(16, 8);
    Pixels few = noise;
    for (uint8_t& b : few.rgb) b &= 0x80;
    put("rgb.png", PngFile(noise));
    put("rgba.png", PngFile(noise, 4));
    put("gray.png", PngFile(noise, 1));
    put("gray-alpha.png", PngFile(noise, 2));
    put("rgb16.png", PngFile(noise, 3, true));
    put("palette.png", PngFile(few, 3, false, true));
    put("baseline.jpg", JpegFile(smooth, {.quality = 50}));
    put("progressive.jpg", JpegFile(smooth, {.quality = 50, .progressive = true}));
    put("arithmetic.jpg", JpegFile(smooth, {.quality = 50, .arithmetic = true}));
    put("gray.jpg", JpegFile(smooth, {.quality = 50, .gray = true}));
    put("cmyk.jpg", JpegFile(smooth, {.quality = 50, .cmyk = true}));
    // Shapes that once cost minutes or invented rows: a sequential file
    // whose scans repeat, one scan per component, many progressive scans,
    // arithmetic and Huffman data cut short before an end marker.
    put("scan-per-component.jpg", JpegFile(smooth, {.quality = 50, .scan_per_component = true}));
    put("repeated-scans.jpg",
        JpegFile(Noise(8, 8, 2), {.quality = 50, .arithmetic = true, .scan_per_component = true, .repeated_scans = 20}));
    put("many-scans.jpg", JpegFile(Noise(8, 8, 3), {.quality = 50, .arithmetic = true, .many_scans = true}));
    put("cut-arithmetic.jpg", EndLastScanEarly(JpegFile(Noise(64, 32, 4), {.quality = 50, .arithmetic = true}), 40));
    put("cut-huffman.jpg", EndLastScanEarly(JpegFile(Noise(64, 32, 4), {.quality = 50}), 40));
    put("bottom-up.bmp", Bmp24(noise));
    put("top-down.bmp", Bmp24(noise, true));
    auto bmp = [&](const std::string& name, uint32_t header, uint16_t bits, uint32_t compression,
                   std::vector<uint32_t> masks, int palette) {
        BmpFile b;
        b.header_size = header, b.width = 5, b.height = 3, b.bits = bits, b.compression = compression;
        b.masks = std::move(masks);
        for (int i = 0; i < palette; ++i)
            for (int c = 0; c < (header == 12 ? 3 : 4); ++c) b.palette.push_back(static_cast<uint8_t>(i * 37 + c));
        for (int i = 0; i < 15; ++i) b.values.push_back(static_cast<uint32_t>(i * 2654435761u) >> (32 - bits));
        put(name, b.Bytes());
    };
    bmp("core24.bmp", 12, 24, 0, {}, 0);
    bmp("core8.bmp", 12, 8, 0, {}, 256);
    bmp("pal1.bmp", 40, 1, 0, {}, 2);
    bmp("pal4.bmp", 40, 4, 0, {}, 16);
    bmp("pal8.bmp", 40, 8, 0, {}, 256);
    bmp("rgb555.bmp", 40, 16, 0, {}, 0);
    bmp("fields565.bmp", 40, 16, 3, {0xf800, 0x07e0, 0x001f}, 0);
    bmp("rgb32.bmp", 40, 32, 0, {}, 0);
    bmp("v4-fields32.bmp", 108, 32, 3, {0xff, 0xff00, 0xff0000, 0xff000000}, 0);
    bmp("v5-alpha-fields32.bmp", 124, 32, 6, {0xff0000, 0xff00, 0xff, 0xff000000}, 0);
    return 0;
}
