/*
 * Converts between RgbaImage and PNG files with libpng's simplified API, where a zero return means
 * failure and the message sits in the png_image itself.
 */
#include "tests/frei0r/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace frei0r_testing {

bool WritePng(const std::string& path, const RgbaImage& image, std::string* error) {
    std::vector<uint8_t> rgb(size_t{image.width} * image.height * 3);
    // Skips each alpha byte: pixel 2 is read from offset 8 and written to offset 6.
    for (size_t p = 0; p < image.pixels.size(); ++p) std::memcpy(&rgb[p * 3], image.Bytes() + p * 4, 3);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        *error = path + ": " + png.message;
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, RgbaImage* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        *error = path + ": " + png.message;
        return false;
    }
    // Set after the header is read and before decoding, so libpng converts to RgbaImage's layout.
    png.format = PNG_FORMAT_RGBA;
    // Decoding into a local image leaves *image untouched on failure.
    RgbaImage read(png.width, png.height);
    if (png_image_finish_read(&png, nullptr, read.Bytes(), 0, nullptr) == 0) {
        *error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    *image = std::move(read);
    return true;
}

}  // namespace frei0r_testing
