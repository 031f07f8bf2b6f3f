/*
 * Converts pictures pixel by pixel between top-down packed R, G, B and bottom-up padded B, G, R;
 * alpha is not carried over.
 */
#include "tools/quadroll/pictures/picture.h"

#include "host/quadroll_plugin.h"

namespace quadroll_cli {

int32_t HostStride(int32_t width) { return PICTURE_STRIDE(width); }

// The stride must be set before bits, which is sized from it. The vector starts zeroed, and ToHost
// writes only 3 * width bytes per row, so padding stays zero.
HostPicture::HostPicture(int32_t w, int32_t h)
    : width(w), height(h), stride(HostStride(w)), bits(static_cast<size_t>(stride) * static_cast<size_t>(h)) {}

HostPicture ToHost(const Image& image) {
    HostPicture picture(image.width, image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        // Image line y (from the top) is buffer row height-1-y.
        uint8_t* row = picture.bits.data() + static_cast<size_t>(image.height - 1 - y) * picture.stride;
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
        const uint8_t* row = picture.bits.data() + static_cast<size_t>(image.height - 1 - y) * picture.stride;
        for (int32_t x = 0; x < image.width; ++x) {
            uint8_t* rgb = image.Pixel(x, y);
            rgb[0] = row[3 * x + 2];
            rgb[1] = row[3 * x + 1];
            rgb[2] = row[3 * x + 0];
        }
    }
    return image;
}

}  // namespace quadroll_cli
