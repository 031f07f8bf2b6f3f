// picture.h - the two picture forms the program handles.
//
// Image: what files hold and people look at (common/image.h). The
// program takes the shared picture code (common/) as its own: its names
// are the program's names.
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

#include "common/image.h"

namespace quadroll_cli {

using namespace quadroll_common;

struct Size {
    int32_t width = 0, height = 0;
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
