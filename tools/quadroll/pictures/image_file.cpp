/*
 * Loads pictures, crops and scales them to a wanted size, and writes them as PNG. Encoding happens
 * wholly in memory before any byte goes to an OutputFile, so an encoding failure leaves no
 * half-written picture.
 */
#include "tools/quadroll/pictures/image_file.h"

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tools/quadroll/plumbing/cli_error.h"
#include "tools/quadroll/plumbing/output_file.h"
#include "tools/quadroll/pictures/picture_readers.h"

namespace quadroll_cli {

// Takes 64-bit sides so that sizes too large for int32_t can still be judged and reported; an
// empty problem text means the size is accepted.
void CheckPictureSize(const std::string& what, int64_t width, int64_t height) {
    std::string problem = SizeProblem(width, height);
    if (!problem.empty()) throw UsageError(what + ": " + problem);
}

Image LoadImage(const std::string& path) {
    std::unique_ptr<ByteSource> source = OpenPictureFile(path);
    return DecodePicture(*source);
}

Image FitImage(const Image& image, int32_t width, int32_t height) {
    if (image.width == width && image.height == height) return image;
    const CropBox crop = CoverCrop(image.width, image.height, width, height);
    const int64_t cropW = crop.width, cropH = crop.height;
    const int32_t x0 = crop.x, y0 = crop.y;

    Image out(width, height);
    // The crop is made without a copy: the source pointer starts at the crop's first pixel, while
    // the stride stays that of the full image row, so an 800-pixel-wide image steps 2400 bytes
    // whatever the crop's width. The srgb variant blends in linear light, which keeps fine detail
    // from darkening as it shrinks.
    int ok = stbir_resize_uint8_srgb(image.Pixel(x0, y0), static_cast<int>(cropW), static_cast<int>(cropH),
                                     image.width * 3, out.rgb.data(), width, height, width * 3, 3,
                                     STBIR_ALPHA_CHANNEL_NONE, 0);
    if (ok == 0) throw Failure("cannot scale picture to " + std::to_string(width) + "x" + std::to_string(height));
    return out;
}

namespace {
// Appends instead of assigning, so the result is right however many pieces the PNG writer hands
// over.
void AppendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
}
}  // namespace

std::vector<uint8_t> EncodePng(const Image& image, const std::string& what) {
    std::vector<uint8_t> bytes;
    if (stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 3, image.rgb.data(),
                               image.width * 3) == 0)
        throw Failure(what + ": cannot encode PNG");
    return bytes;
}

// Leaves the commit to the caller.
void WritePng(const Image& image, OutputFile& file) { file.Write(EncodePng(image, file.path())); }

// If encoding or writing throws, the uncommitted OutputFile removes its temporary and the final
// path stays as it was.
void WritePng(const Image& image, const std::string& path) {
    OutputFile file(path);
    WritePng(image, file);
    file.Commit();
}

}  // namespace quadroll_cli
