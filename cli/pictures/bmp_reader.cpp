// BMP, read here: the format is small enough to check field by field.
//
// Accepted: the OS/2 core header (12 bytes) and the Windows headers of 40
// to 124 bytes; uncompressed 1, 4 and 8 bits with a palette, 16 bits (5-5-5
// unless bit fields say otherwise), 24 bits, and 32 bits (plain or bit
// fields); bottom-up rows, and top-down ones (a negative height). Refused
// by name: RLE compression, embedded JPEG or PNG, and other encodings.
// The pixel data must lie wholly inside the file; that is checked from the
// header, before any pixel is read. Alpha is dropped.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cli/plumbing/cli_error.h"
#include "common/picture_limits.h"
#include "cli/pictures/picture_readers.h"

namespace quadroll_cli {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6;

uint32_t U16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// One colour channel described by a bit mask: where it sits and how to
// stretch it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0) ++shift;
        max = mask >> shift;
    }
    uint8_t Of(uint32_t pixel) const {
        if (max == 0) return 0;
        uint64_t v = (pixel & mask) >> shift;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

[[noreturn]] void Refuse(const ByteSource& source, const std::string& why) {
    throw Failure(source.name() + ": BMP: " + why);
}

void ReadExactly(ByteSource& source, void* data, size_t size) {
    if (source.Read(data, size) != size) Refuse(source, "truncated file (it ends inside the header)");
}

}  // namespace

Image DecodeBmp(ByteSource& source) {
    uint8_t file[14];
    ReadExactly(source, file, sizeof file);
    const uint32_t pixelOffset = U32(file + 10);
    uint8_t header[124] = {};
    ReadExactly(source, header, 4);
    const uint32_t headerSize = U32(header);
    const bool core = headerSize == 12;
    if (!core && (headerSize < 40 || headerSize > 124))
        Refuse(source, "unsupported header of " + std::to_string(headerSize) + " bytes");
    ReadExactly(source, header + 4, headerSize - 4);

    int64_t width, height;
    uint32_t bits, compression = kRgb, colours = 0;
    if (core) {
        width = U16(header + 4);
        height = U16(header + 6);
        bits = U16(header + 10);
    } else {
        width = static_cast<int32_t>(U32(header + 4));
        height = static_cast<int32_t>(U32(header + 8));
        bits = U16(header + 14);
        compression = U32(header + 16);
        colours = U32(header + 32);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    switch (compression) {
        case kRgb: case kBitFields: case kAlphaBitFields: break;
        case kRle8: Refuse(source, "RLE8 compression is not supported; save the picture uncompressed");
        case kRle4: Refuse(source, "RLE4 compression is not supported; save the picture uncompressed");
        case kJpeg: Refuse(source, "a JPEG inside a BMP is not supported; use the JPEG itself");
        case kPng: Refuse(source, "a PNG inside a BMP is not supported; use the PNG itself");
        default: Refuse(source, "unsupported compression " + std::to_string(compression));
    }
    // The OS/2 2.x header (64 bytes) gives 3 and 4 other meanings.
    if (headerSize == 64 && compression != kRgb) Refuse(source, "OS/2 compressed pictures are not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Refuse(source, std::to_string(bits) + " bits per pixel is not a BMP depth");
    if (compression != kRgb && bits != 16 && bits != 32)
        Refuse(source, "bit fields with " + std::to_string(bits) + " bits per pixel");
    CheckDecodedSize(source, width, height);

    // Bit masks: in the header from 52 bytes on, else right after it.
    uint32_t masks[4] = {0, 0, 0, 0};
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (headerSize >= 52) {
            for (int i = 0; i < 4; ++i) masks[i] = U32(header + 40 + 4 * i);
        } else {
            uint8_t extra[16];
            size_t count = compression == kAlphaBitFields ? 16 : 12;
            ReadExactly(source, extra, count);
            for (size_t i = 0; i < count / 4; ++i) masks[i] = U32(extra + 4 * i);
        }
    } else if (bits == 16) {
        masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    } else if (bits == 32) {
        masks[0] = 0xff0000, masks[1] = 0x00ff00, masks[2] = 0x0000ff;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

    // The palette runs from here up to the pixel data; a count beyond that
    // room is cut to it, as other readers do.
    std::vector<uint8_t> palette;  // R, G, B per entry
    const int64_t paletteStart = source.offset();
    if (pixelOffset < paletteStart) Refuse(source, "the pixel data offset points into the header");
    if (bits <= 8) {
        const int64_t entrySize = core ? 3 : 4;
        int64_t count = colours == 0 || colours > (1u << bits) ? (1u << bits) : colours;
        count = std::min<int64_t>(count, (pixelOffset - paletteStart) / entrySize);
        if (count == 0) Refuse(source, "the palette is missing");
        std::vector<uint8_t> raw(static_cast<size_t>(count * entrySize));
        ReadExactly(source, raw.data(), raw.size());
        palette.assign(256 * 3, 0);  // indices past the palette show black
        for (int64_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c) palette[static_cast<size_t>(i) * 3 + c] = raw[static_cast<size_t>(i * entrySize + 2 - c)];
    }

    const int64_t stride = (width * bits + 31) / 32 * 4;
    const int64_t lastRow = (width * bits + 7) / 8;  // the last row may lack its padding
    const int64_t needed = int64_t{pixelOffset} + stride * (height - 1) + lastRow;
    if (needed > source.size())
        Refuse(source, "truncated file: the pixel data needs " + std::to_string(needed) + " bytes, the file has " +
                           std::to_string(source.size()));
    if (!source.Seek(pixelOffset)) Refuse(source, "the pixel data offset lies beyond the end of the file");

    Image image(static_cast<int32_t>(width), static_cast<int32_t>(height));
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    for (int64_t i = 0; i < height; ++i) {
        const size_t want = i + 1 < height ? static_cast<size_t>(stride) : static_cast<size_t>(lastRow);
        if (source.Read(row.data(), want) != want) Refuse(source, "truncated file (it ends inside the pixel data)");
        uint8_t* out = image.Pixel(0, static_cast<int32_t>(topDown ? i : height - 1 - i));
        for (int64_t x = 0; x < width; ++x, out += 3) {
            switch (bits) {
                case 1: case 4: case 8: {
                    const int64_t bit = x * bits;
                    const unsigned index = (row[static_cast<size_t>(bit / 8)] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    std::memcpy(out, &palette[index * 3], 3);
                    break;
                }
                case 24: {
                    const uint8_t* p = &row[static_cast<size_t>(x) * 3];
                    out[0] = p[2], out[1] = p[1], out[2] = p[0];
                    break;
                }
                default: {
                    const uint32_t pixel = bits == 16 ? U16(&row[static_cast<size_t>(x) * 2])
                                                      : U32(&row[static_cast<size_t>(x) * 4]);
                    out[0] = red.Of(pixel), out[1] = green.Of(pixel), out[2] = blue.Of(pixel);
                    break;
                }
            }
        }
    }
    return image;
}

}  // namespace quadroll_cli
