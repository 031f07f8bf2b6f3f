/*
 * Builds image files as byte strings, so tests can feed a decoder exact input without files on
 * disk. Synthetic RGB pixels go through libpng or libjpeg for PNG and JPEG, while BMP is assembled
 * byte by byte because its headers must be free to contradict the pixels. Two further helpers
 * rework a finished JPEG by splicing bytes around its markers, so they expect a well-formed one.
 * The functions share no state, and each returns a new string.
 */
#include "tests/cli/picture_fixtures.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include <jpeglib.h>

namespace cli_testing {

namespace {

// Appends the low 16 bits of v, low byte first as BMP stores them; higher bits are dropped, so a
// negative height cast to unsigned keeps its two's complement form.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

}  // namespace

Pixels Noise(int width, int height, uint32_t seed) {
    Pixels p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    // The xorshift step below maps 0 to 0 for good, so the seed is added to a nonzero constant:
    // seed 0 still gives noise.
    uint32_t state = 2463534242u + seed;
    for (uint8_t& b : p.rgb) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        b = static_cast<uint8_t>(state >> 24);
    }
    return p;
}

// Red runs from 0 to 255 across and green from 0 to 255 down. Both sides must be at least 2, since
// each ramp divides by the side less one.
Pixels Gradient(int width, int height) {
    Pixels p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* q = &p.rgb[(static_cast<size_t>(y) * width + x) * 3];
            q[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            q[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            q[2] = static_cast<uint8_t>(128 + (x - y) / 4);
        }
    return p;
}

std::string PngFile(const Pixels& picture, int channels, bool sixteen, bool palette) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    // Indexed by channel count, so slot 0 is only a filler and channels must be 1 to 4.
    static const png_uint_32 kFormats[] = {0, PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
    image.format = kFormats[channels] | (sixteen ? PNG_FORMAT_FLAG_LINEAR : 0);
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    std::vector<uint8_t> bytes8;
    std::vector<uint16_t> bytes16;
    std::vector<uint8_t> colormap;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &picture.rgb[i * 3];
        uint8_t samples[4] = {p[0], p[1], p[2], 255};
        if (channels <= 2) samples[0] = p[0], samples[1] = 200;  // gray: R; alpha 200 (dropped)
        if (channels == 4) samples[3] = 100;
        for (int c = 0; c < channels; ++c) {
            // Multiplying by 257 repeats the byte in both halves: 0x5a becomes 0x5a5a.
            if (sixteen) bytes16.push_back(static_cast<uint16_t>(samples[c] * 257));
            else bytes8.push_back(samples[c]);
        }
    }
    const void* buffer = sixteen ? static_cast<const void*>(bytes16.data()) : bytes8.data();
    // Palette output replaces the samples gathered above and always starts from the RGB pixels, so
    // channels and sixteen have no effect on it.
    if (palette) {
        std::map<uint32_t, uint8_t> index;
        bytes8.clear();
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = &picture.rgb[i * 3];
            uint32_t key = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            // A new colour gets the number of colours seen so far as its index, and emplace leaves
            // a known colour's entry alone. Pixels A, B, A therefore give indices 0, 1, 0, with
            // the colour map in the same order.
            auto [it, added] = index.emplace(key, static_cast<uint8_t>(index.size()));
            if (added) colormap.insert(colormap.end(), p, p + 3);
            bytes8.push_back(it->second);
        }
        image.format = PNG_FORMAT_RGB_COLORMAP;
        image.colormap_entries = static_cast<png_uint_32>(index.size());
        buffer = bytes8.data();
    }
    png_alloc_size_t size = 0;
    // The first call only measures. A row stride of 0 lets libpng work it out from the width and
    // format.
    if (!png_image_write_get_memory_size(image, size, 0, buffer, 0, palette ? colormap.data() : nullptr))
        throw std::runtime_error(std::string("png write: ") + image.message);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, palette ? colormap.data() : nullptr))
        throw std::runtime_error(std::string("png write: ") + image.message);
    // The second call sets size to the bytes really written, so the string is trimmed to that.
    out.resize(size);
    return out;
}

// The setup order matters: jpeg_set_defaults needs the input colour space and resets later
// settings, so quality, progression, scan script and arithmetic coding follow it. The standard
// error manager exits the process on a fatal libjpeg error, so no failure is returned to the
// caller.
std::string JpegFile(const Pixels& picture, const JpegOptions& options) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = options.gray ? 1 : options.cmyk ? 4 : 3;
    cinfo.in_color_space = options.gray ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&cinfo);
    std::vector<jpeg_scan_info> scans;
    if (options.scan_per_component) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            jpeg_scan_info scan = {};
            scan.comps_in_scan = 1;
            scan.component_index[0] = c;
            // With Ss left at 0, this covers all 64 coefficients in one scan, which libjpeg takes
            // as sequential.
            scan.Se = 63;
            scans.push_back(scan);
        }
    }
    // DC scans come first because a progressive file must send a component's DC before its AC
    // coefficients. Here Ss and Se are both 0, which also makes libjpeg treat the script as
    // progressive.
    if (options.many_scans) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            jpeg_scan_info dc = {};
            dc.comps_in_scan = 1;
            dc.component_index[0] = c;
            scans.push_back(dc);
        }
        for (int c = 0; c < cinfo.num_components; ++c)
            for (int k = 1; k < 64; ++k)
                for (int pass = 0; pass < 3; ++pass) {
                    jpeg_scan_info ac = {};
                    ac.comps_in_scan = 1;
                    ac.component_index[0] = c;
                    ac.Ss = ac.Se = k;
                    // Ah is the previous pass's Al, as refinement requires: the (Ah, Al) pairs run
                    // (0, 2), (2, 1), (1, 0), so each later pass adds one bit.
                    ac.Ah = pass == 0 ? 0 : 3 - pass;
                    ac.Al = 2 - pass;
                    scans.push_back(ac);
                }
    }
    if (!scans.empty()) {
        // libjpeg keeps this pointer rather than a copy, so scans must be complete by now and
        // outlive jpeg_finish_compress.
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    // Four bytes per pixel fits the widest layout, CMYK; grey and RGB use only the front of the
    // row.
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* in = &picture.rgb[static_cast<size_t>(cinfo.next_scanline) * picture.width * 3];
        for (int x = 0; x < picture.width; ++x) {
            if (options.gray) row[x] = in[3 * x];
            else if (options.cmyk) {
                // Inverted inks with no black: each ink byte is the colour itself.
                row[4 * x] = in[3 * x], row[4 * x + 1] = in[3 * x + 1], row[4 * x + 2] = in[3 * x + 2];
                row[4 * x + 3] = 255;
            } else std::memcpy(&row[3 * x], in + 3 * x, 3);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    // data and size are final only after jpeg_finish_compress has flushed the output. The buffer
    // comes from malloc and belongs to the caller, hence the free below.
    std::string out(reinterpret_cast<char*>(data), size);
    jpeg_destroy_compress(&cinfo);
    free(data);
    if (options.repeated_scans > 0) {
        // The last scan runs from its SOS marker to the end marker.
        const size_t sos = out.rfind("\xff\xda"), eoi = out.size() - 2;
        const std::string scan = out.substr(sos, eoi - sos);
        std::string more = out.substr(0, eoi);
        for (int i = 0; i < options.repeated_scans; ++i) more += scan;
        out = more + "\xff\xd9";
    }
    return out;
}

std::string EndLastScanEarly(const std::string& jpeg, size_t keep) {
    const size_t sos = jpeg.rfind("\xff\xda");
    // The big-endian length counts its own two bytes but not the marker. For three components it
    // is 12, so coded data starts 14 bytes after sos.
    const size_t header = (static_cast<uint8_t>(jpeg[sos + 2]) << 8) | static_cast<uint8_t>(jpeg[sos + 3]);
    std::string cut = jpeg.substr(0, sos + 2 + header + keep);
    // A trailing 0xff may have lost its stuffed 0x00 to the cut and would run into the end marker,
    // so it goes, leaving keep - 1 bytes.
    if (static_cast<uint8_t>(cut.back()) == 0xff) cut.pop_back();
    return cut + "\xff\xd9";
}

std::string BmpFile::Bytes() const {
    // Widened before negating, so even the lowest int32_t height has a valid row count.
    const int64_t rows = height < 0 ? -int64_t{height} : height;
    // Rounds up to whole 32-bit words: 7 pixels at 24 bits are 168 bits, so 24 bytes, of which an
    // unpadded last row keeps 21.
    const int64_t stride = (int64_t{width} * bits + 31) / 32 * 4;
    std::string pixels;
    // All zero: whole rows at once, so a header claiming a large picture
    // costs no per-pixel loop.
    if (values.empty()) {
        pixels.assign(static_cast<size_t>(rows * stride), '\0');
        if (rows > 0 && !pad_last_row) pixels.resize(static_cast<size_t>((rows - 1) * stride + (int64_t{width} * bits + 7) / 8));
    }
    for (int64_t y = 0; y < rows && !values.empty(); ++y) {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int64_t x = 0; x < width; ++x) {
            // at() throws if values is neither empty nor long enough for every pixel.
            const uint32_t v = values.at(static_cast<size_t>(y * width + x));
            const int64_t bit = x * bits;
            if (bits < 8) {
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. A value wider than bits would spill into its neighbours.
                row[static_cast<size_t>(bit / 8)] |= static_cast<char>(v << (8 - bits - bit % 8));
            } else {
                for (int b = 0; b < bits / 8; ++b) row[static_cast<size_t>(bit / 8 + b)] = static_cast<char>(v >> (8 * b));
            }
        }
        if (y + 1 == rows && !pad_last_row) row.resize(static_cast<size_t>((int64_t{width} * bits + 7) / 8));
        pixels += row;
    }
    std::string info;
    Put32(info, header_size);
    // The 12-byte core header has 16-bit sides and no room for compression, masks or a colour
    // count, so those fields are ignored.
    if (header_size == 12) {
        Put16(info, static_cast<uint32_t>(width));
        Put16(info, static_cast<uint32_t>(height));
        Put16(info, 1);
        Put16(info, bits);
    } else {
        Put32(info, static_cast<uint32_t>(width));
        Put32(info, static_cast<uint32_t>(height));
        Put16(info, 1);
        Put16(info, bits);
        Put32(info, compression);
        Put32(info, static_cast<uint32_t>(pixels.size()));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, colours_used);
        Put32(info, 0);
        if (header_size > 40)
            for (size_t i = 0; i < 4; ++i) Put32(info, i < masks.size() ? masks[i] : 0);
        // Fits the block to the declared size, zero-filling a longer header or cutting a shorter
        // one. Masks for a 40-byte header are added afterwards, as they lie outside it.
        info.resize(header_size, '\0');
        if (header_size == 40)
            for (uint32_t m : masks) Put32(info, m);
    }
    info.append(reinterpret_cast<const char*>(palette.data()), palette.size());
    std::string file = "BM";
    Put32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
    Put32(file, 0);
    // Pixel offset: the 14-byte file header plus everything in info, so masks and palette move it
    // along.
    Put32(file, static_cast<uint32_t>(14 + info.size()));
    return file + info + pixels;
}

std::string Bmp24(const Pixels& picture, bool top_down) {
    BmpFile bmp;
    bmp.width = picture.width;
    bmp.height = top_down ? -picture.height : picture.height;
    for (int i = 0; i < picture.height; ++i) {
        const int y = top_down ? i : picture.height - 1 - i;
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            // Blue sits in the low byte because Bytes() writes that first: R 0x11, G 0x22, B 0x33
            // packs to 0x112233 and is stored 33 22 11.
            bmp.values.push_back(uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16);
        }
    }
    return bmp.Bytes();
}

std::string WithExif(const std::string& jpeg, int orientation, bool big_endian, uint32_t ifd) {
    auto u16 = [&](uint32_t v) {
        return big_endian ? std::string{char(v >> 8), char(v & 0xff)} : std::string{char(v & 0xff), char(v >> 8)};
    };
    auto u32 = [&](uint32_t v) { return big_endian ? u16(v >> 16) + u16(v & 0xffff) : u16(v & 0xffff) + u16(v >> 16); };
    // The IFD always sits at byte 8 of this 26-byte block; ifd changes only the pointer to it, so
    // 4000 points past the end. The orientation is a 16-bit value (type 3) filling the first half
    // of its four-byte field, in either byte order.
    const std::string tiff = (big_endian ? "MM" : "II") + u16(42) + u32(ifd) + u16(1) + u16(0x0112) + u16(3) + u32(1) +
                             u16(static_cast<uint32_t>(orientation)) + u16(0) + u32(0);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The segment length includes its own two bytes but not the marker: 6 + 26 + 2 = 34.
    const size_t length = payload.size() + 2;
    return jpeg.substr(0, 2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) + payload + jpeg.substr(2);
}

}  // namespace cli_testing
