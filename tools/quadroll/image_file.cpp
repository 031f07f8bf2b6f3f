/*
 * Turns picture files into packed 8-bit RGB images, fits them to a requested size and writes them
 * out as PNG. Loading reads the whole file into memory, checks the size its header states and only
 * then decodes the pixels. Fitting resamples just the part CoverCrop chooses. Writing encodes into
 * a buffer before the output file is opened, so an encoding failure never reaches the path.
 */
#include "tools/quadroll/image_file.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "tools/quadroll/cli_error.h"
#include "tools/quadroll/output_file.h"

namespace quadroll_cli {

void CheckPictureSize(const std::string& what, int64_t width, int64_t height) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width < 1 || height < 1) throw UsageError(what + ": size " + size + " is empty");
    // The sides are tested first, so the product is formed from at most 16384 x 16384 and cannot
    // overflow. 16384x4096 is exactly kMaxArea and passes; 16384x4097 does not.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxArea)
        throw UsageError(what + ": size " + size + " is too large (at most " + std::to_string(kMaxSide) +
                         " pixels a side and " + std::to_string(kMaxArea / (1024 * 1024)) + " Mpixels)");
}

Image LoadImage(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw Failure(path + ": is a folder, not a picture");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Saved at once, since the exists() call below may change errno.
        int saved = errno;
        if (!std::filesystem::exists(path, ec)) throw Failure(path + ": no such file");
        throw Failure(path + ": cannot read: " + std::strerror(saved));
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Failure(path + ": cannot read");
    if (bytes.empty()) throw Failure(path + ": not a picture (empty file)");
    // stb takes the length as an int, so a larger size would not survive the casts below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw Failure(path + ": file too large");

    int w = 0, h = 0, channels = 0;
    // Reads only the header, so an oversized picture is refused before memory for its pixels is
    // allocated.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) == 0) {
        const char* reason = stbi_failure_reason();
        throw Failure(path + ": not a PNG, JPEG or BMP picture (" + (reason != nullptr ? reason : "unknown") + ")");
    }
    CheckPictureSize(path, w, h);
    // The 3 makes stb deliver RGB whatever the file holds; `channels` still reports the file's own
    // count.
    std::unique_ptr<uint8_t, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 3), stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw Failure(path + ": cannot decode picture (" + (reason != nullptr ? reason : "unknown") + ")");
    }
    Image image(w, h);
    std::memcpy(image.rgb.data(), pixels.get(), image.rgb.size());
    return image;
}

CropBox CoverCrop(int32_t width, int32_t height, int32_t target_width, int32_t target_height) {
    int64_t cropW = width, cropH = height;
    // Cross-multiplying in 64 bits compares the aspects without rounding. 1920x1080 for a
    // 1000x1000 target is too wide: cropW = (1080 * 1000 + 500) / 1000 = 1080, and x becomes 420.
    // Target sides must be above zero, as they divide here.
    if (int64_t{width} * target_height > int64_t{height} * target_width)
        cropW = (int64_t{height} * target_width + target_height / 2) / target_height;
    else
        cropH = (int64_t{width} * target_height + target_width / 2) / target_width;
    // Extreme shapes round to nothing: 1000x1 for a 1x10 target gives (1 + 5) / 10 = 0.
    if (cropW < 1) cropW = 1;
    if (cropH < 1) cropH = 1;
    return CropBox{static_cast<int32_t>((width - cropW) / 2), static_cast<int32_t>((height - cropH) / 2),
                   static_cast<int32_t>(cropW), static_cast<int32_t>(cropH)};
}

Image FitImage(const Image& image, int32_t width, int32_t height) {
    if (image.width == width && image.height == height) return image;
    const CropBox crop = CoverCrop(image.width, image.height, width, height);
    const int64_t cropW = crop.width, cropH = crop.height;
    const int32_t x0 = crop.x, y0 = crop.y;

    Image out(width, height);
    // The stride is that of the full source row, not of the crop, so stb steps over the columns
    // cut off at the sides.
    int ok = stbir_resize_uint8_srgb(image.Pixel(x0, y0), static_cast<int>(cropW), static_cast<int>(cropH),
                                     image.width * 3, out.rgb.data(), width, height, width * 3, 3,
                                     STBIR_ALPHA_CHANNEL_NONE, 0);
    if (ok == 0) throw Failure("cannot scale picture to " + std::to_string(width) + "x" + std::to_string(height));
    return out;
}

namespace {
// stb may deliver the PNG in several pieces, so each is appended in order.
void AppendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
}
}  // namespace

void WritePng(const Image& image, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 3, image.rgb.data(),
                               image.width * 3) == 0)
        throw Failure(path + ": cannot encode PNG");
    OutputFile file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace quadroll_cli
