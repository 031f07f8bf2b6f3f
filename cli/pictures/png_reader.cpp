// PNG through libpng. libpng reports errors by longjmp, so everything that
// outlives an error sits in one Reader object whose address libpng holds,
// and no C++ object is created between setjmp and the last libpng call.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "cli/plumbing/cli_error.h"
#include "common/picture_limits.h"
#include "cli/pictures/picture_readers.h"

namespace quadroll_cli {

namespace {

constexpr double kMaxDeflateRatio = 1100;

struct Reader {
    ByteSource* source = nullptr;
    std::string error;  // the first error; libpng's text or ours
    Image image;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> rgba;  // a picture with alpha, before it is split
};

void OnError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    if (reader->error.empty()) reader->error = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, size_t size) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    size_t got = 0;
    bool failed = false;
    try {
        got = reader->source->Read(data, size);
    } catch (const Failure& e) {
        reader->error = e.what();
        failed = true;
    }
    if (failed) png_longjmp(png, 2);
    if (got < size) png_error(png, "truncated file (it ends inside the picture data)");
}

// Everything libpng does, in one frame that holds no C++ objects of its own.
bool Decode(Reader* reader, png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_read_fn(png, reader, OnRead);
    // libpng's own guard rails against what the header may claim; its side
    // limit is left wide so that our own size check below gives the message.
    png_set_user_limits(png, 1000000, 1000000);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, 16u << 20);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    {
        // Scoped, so no string is alive when libpng next jumps.
        std::string problem = SizeProblem(width, height);
        if (!problem.empty()) {
            reader->error = problem;
            return false;
        }
    }
    // Deflate packs at most about 1032 bytes into one, so a file shorter than
    // its picture's filtered rows over that is cut short: refused before the
    // picture is allocated.
    if (static_cast<double>(reader->source->size()) <
        static_cast<double>(height) * (png_get_rowbytes(png, info) + 1) / kMaxDeflateRatio) {
        reader->error = "truncated file (too short for its picture size)";
        return false;
    }
    // An alpha channel, or a transparent colour (tRNS), is kept beside the
    // colour; the colour bytes are the same either way.
    const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                       png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    if (!alpha) png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t channels = alpha ? 4 : 3;
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * channels) {
        reader->error = "unexpected pixel layout after conversion";
        return false;
    }
    reader->image = Image(static_cast<int32_t>(width), static_cast<int32_t>(height));
    reader->rows.resize(height);
    if (alpha) reader->rgba.resize(size_t{width} * height * 4);
    for (png_uint_32 y = 0; y < height; ++y)
        reader->rows[y] = alpha ? reader->rgba.data() + size_t{y} * width * 4
                                : reader->image.Pixel(0, static_cast<int32_t>(y));
    png_read_image(png, reader->rows.data());
    if (alpha) {
        Image& image = reader->image;
        image.alpha.resize(size_t{width} * height);
        for (size_t i = 0; i < image.alpha.size(); ++i) {
            std::memcpy(&image.rgb[3 * i], &reader->rgba[4 * i], 3);
            image.alpha[i] = reader->rgba[4 * i + 3];
        }
        reader->rgba = {};
    }
    return true;
}

}  // namespace

Image DecodePng(ByteSource& source) {
    // The size comes first (IHDR must open the file), so a file that lies
    // about it is refused before libpng reads on.
    uint8_t head[24];
    if (source.Read(head, sizeof head) == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0) {
        auto u32 = [](const uint8_t* p) {
            return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
        };
        CheckDecodedSize(source, u32(head + 16), u32(head + 20));
    }
    source.Seek(0);
    Reader reader;
    reader.source = &source;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (png == nullptr) throw Failure(source.name() + ": PNG: cannot start the decoder");
    png_infop info = png_create_info_struct(png);
    bool ok = info != nullptr && Decode(&reader, png, info);
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (!ok) ThrowDecodeError(source, "PNG", reader.error);
    return std::move(reader.image);
}

}  // namespace quadroll_cli
