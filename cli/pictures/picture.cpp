/*
 * Converts between top-down RGB images, the host's bottom-up padded BGR rows and packed BGR rows.
 * Line hides the flipped row order, so the loops here count from the top. Alpha is neither read
 * nor written.
 */
#include "cli/pictures/picture.h"

#include <cstring>

#include "host/quadroll_plugin.h"

namespace quadroll_cli {

int32_t HostStride(int32_t width) { return PICTURE_STRIDE(width); }

HostPicture::HostPicture(int32_t w, int32_t h) : width(w), height(h), stride(HostStride(w)) {
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(h);
    // Reserving before resizing puts the slack in the same allocation, past size(). Moving the
    // vector keeps it, but a copy need not.
    bits.reserve(size + kReadSlack);
    bits.resize(size);
}

HostPicture ToHost(const Image& image) {
    HostPicture picture(image.width, image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = picture.Line(y);
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* rgb = image.Pixel(x, y);
            row[3 * x + 0] = rgb[2];
            row[3 * x + 1] = rgb[1];
            row[3 * x + 2] = rgb[0];
        }
    }
    return picture;
}

Image FromHost(const HostPicture& picture) {
    Image image(picture.width, picture.height);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = picture.Line(y);
        for (int32_t x = 0; x < image.width; ++x) {
            uint8_t* rgb = image.Pixel(x, y);
            rgb[0] = row[3 * x + 2];
            rgb[1] = row[3 * x + 1];
            rgb[2] = row[3 * x + 0];
        }
    }
    return image;
}

void PackedToHost(const uint8_t* packed, HostPicture* picture) {
    const size_t row = static_cast<size_t>(picture->width) * 3;
    // Copies width * 3 bytes, not the stride: at width 5 that is 15 of 16, and the padding byte
    // keeps its zero.
    for (int32_t y = 0; y < picture->height; ++y) std::memcpy(picture->Line(y), packed + row * static_cast<size_t>(y), row);
}

void HostToPacked(const HostPicture& picture, uint8_t* packed) {
    const size_t row = static_cast<size_t>(picture.width) * 3;
    for (int32_t y = 0; y < picture.height; ++y) std::memcpy(packed + row * static_cast<size_t>(y), picture.Line(y), row);
}

}  // namespace quadroll_cli
