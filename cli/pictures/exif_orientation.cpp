/*
 * Finds the Exif orientation in the bytes of a JPEG and rearranges a decoded picture to match it.
 * JpegOrientation walks the marker segments and passes each APP1 payload to ExifOrientation, which
 * searches the first TIFF directory for the tag. Whatever is missing or malformed yields 1, the
 * value for which Oriented returns the picture unchanged.
 */
#include "cli/pictures/exif_orientation.h"

#include <cstring>
#include <utility>

namespace quadroll_cli {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShort = 3;

// U16 and U32 do not check bounds, so Has must have accepted the range before either is called.
struct Tiff {
    const uint8_t* bytes;
    size_t size;
    bool big_endian;

    // Subtracts rather than adds, so that a huge offset from the file cannot wrap around and pass.
    bool Has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    uint16_t U16(size_t at) const {
        return big_endian ? static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1])
                          : static_cast<uint16_t>(bytes[at + 1] << 8 | bytes[at]);
    }
    uint32_t U32(size_t at) const {
        return big_endian ? uint32_t{U16(at)} << 16 | U16(at + 2) : uint32_t{U16(at + 2)} << 16 | U16(at);
    }
};

}  // namespace

int JpegOrientation(const uint8_t* bytes, size_t size) {
    if (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 1;
    size_t at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) return 1;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 1;  // the first scan, or the end
        const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        // The length counts its own two bytes but not the marker: 16 means 14 bytes of payload
        // from at + 4, and the next marker at at + 18.
        if (length < 2 || length > size - at - 2) return 1;
        if (marker == 0xE1) {
            const int orientation = ExifOrientation(bytes + at + 4, length - 2);
            // APP1 also carries other data such as XMP, which gives 1 here, so the search goes on.
            if (orientation != 1) return orientation;
        }
        at += 2 + length;
    }
    return 1;
}

int ExifOrientation(const uint8_t* payload, size_t size) {
    if (size < 6 || std::memcmp(payload, "Exif\0\0", 6) != 0) return 1;
    // Offsets inside the TIFF data count from its byte-order mark, just after the six-byte Exif
    // prefix.
    Tiff tiff{payload + 6, size - 6, false};
    if (!tiff.Has(0, 8)) return 1;
    if (std::memcmp(tiff.bytes, "MM", 2) == 0) tiff.big_endian = true;
    else if (std::memcmp(tiff.bytes, "II", 2) != 0) return 1;
    if (tiff.U16(2) != 42) return 1;
    const size_t ifd = tiff.U32(4);
    if (!tiff.Has(ifd, 2)) return 1;
    const size_t entries = tiff.U16(ifd);
    for (size_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow a two-byte count: with the directory at 8, entry 2 starts at
        // 34.
        const size_t entry = ifd + 2 + 12 * i;
        if (!tiff.Has(entry, 12)) return 1;
        if (tiff.U16(entry) != kOrientationTag) continue;
        if (tiff.U16(entry + 2) != kShort || tiff.U32(entry + 4) != 1) return 1;
        // A single short sits in the first two bytes of the four-byte value field in either byte
        // order.
        const int value = tiff.U16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

quadroll_common::Image Oriented(quadroll_common::Image image, int orientation) {
    if (orientation < 2 || orientation > 8) return image;
    const int32_t w = image.width, h = image.height;
    // Orientations 5 to 8 exchange rows and columns, so width and height change places.
    const bool swap = orientation >= 5;
    quadroll_common::Image out(swap ? h : w, swap ? w : h);
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            // The stored pixel shown at (x, y).
            int32_t sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y, sy = x; break;
                // For a stored picture 4 wide and 3 high, the shown corner (0, 0) comes from (0,
                // 2), the bottom-left pixel: a quarter turn clockwise.
                case 6: sx = y, sy = h - 1 - x; break;
                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                case 8: sx = w - 1 - y, sy = x; break;
                default: break;
            }
            std::memcpy(out.Pixel(x, y), image.Pixel(sx, sy), 3);
        }
    }
    return out;
}

}  // namespace quadroll_cli
