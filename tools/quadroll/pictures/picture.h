// picture.h - the two picture forms the program handles.
//
// Image: what files hold and people look at. Top line first, rows packed,
// 3 bytes per pixel in R, G, B order; the alpha, where a picture has one,
// beside it, one byte per pixel (straight, not premultiplied).
// HostPicture: what the editor hands the module. Bottom-up buffer rows of
// 3-byte B, G, R pixels, each row padded to a multiple of 4 bytes
// (stride PICTURE_STRIDE in host/quadroll_plugin.h), so buffer row 0 is the bottom line of
// the image. Padding bytes are zero.
// Sizes are in pixels, at least 1, small enough that every byte offset fits
// 32 bits (the caller checks, see CheckPictureSize in image_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quadroll_cli {

struct Size {
    int32_t width = 0, height = 0;
};

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
    std::vector<uint8_t> alpha;  // width * height, or empty: opaque

    Image() = default;
    Image(int32_t w, int32_t h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {}
    uint8_t* Pixel(int32_t x, int32_t y) { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
    const uint8_t* Pixel(int32_t x, int32_t y) const {
        return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    }
};

struct HostPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    // stride * height, allocated with kReadSlack bytes more: libswscale's
    // vector code reads a little past the end of a row, and the top line,
    // read with a negative stride, is the last in memory.
    std::vector<uint8_t> bits;
    static constexpr size_t kReadSlack = 64;

    HostPicture() = default;
    HostPicture(int32_t w, int32_t h);
    // Picture line y, counted from the top: buffer row height - 1 - y.
    uint8_t* Line(int32_t y) { return bits.data() + static_cast<size_t>(height - 1 - y) * stride; }
    const uint8_t* Line(int32_t y) const { return bits.data() + static_cast<size_t>(height - 1 - y) * stride; }
};

// Packed top-down B, G, R rows (width * 3 bytes each) to and from a host
// picture of the same size: the row order flips, the bytes of a row stay.
void PackedToHost(const uint8_t* packed, HostPicture* picture);
void HostToPacked(const HostPicture& picture, uint8_t* packed);

int32_t HostStride(int32_t width);

HostPicture ToHost(const Image& image);
Image FromHost(const HostPicture& picture);

}  // namespace quadroll_cli
