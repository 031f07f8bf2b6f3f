/*
 * Loads a picture, brings it to a requested frame size and encodes it as PNG. Both fitting
 * functions return a copy when the size already matches; otherwise any scaling goes through
 * ScaleCrop, which takes the part to keep as a box. Colour lies in rgb at three bytes a pixel and
 * alpha in a separate plane of one byte a pixel, empty for an opaque picture, so the scaler and
 * the encoder get RGBA interleaved from the two when alpha exists.
 */
#include "cli/pictures/image_file.h"

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/output_file.h"
#include "cli/pictures/picture_readers.h"

namespace quadroll_cli {

void CheckPictureSize(const std::string& what, int64_t width, int64_t height) {
    std::string problem = SizeProblem(width, height);
    if (!problem.empty()) throw UsageError(what + ": " + problem);
}

Image LoadImage(const std::string& path) {
    std::unique_ptr<ByteSource> source = OpenPictureFile(path);
    return DecodePicture(*source);
}

namespace {

// The crop of `image` scaled to width x height: RGB as it always was; a
// picture with alpha is scaled as RGBA, the colour weighted by the alpha.
Image ScaleCrop(const Image& image, const CropBox& crop, int32_t width, int32_t height) {
    Image out(width, height);
    int ok = 0;
    if (image.alpha.empty()) {
        // The source pointer starts at the crop's corner but the stride stays that of the whole
        // image, so an opaque crop is scaled without copying it first.
        ok = stbir_resize_uint8_srgb(image.Pixel(crop.x, crop.y), crop.width, crop.height, image.width * 3,
                                     out.rgb.data(), width, height, width * 3, 3, STBIR_ALPHA_CHANNEL_NONE, 0);
    } else {
        std::vector<uint8_t> in(static_cast<size_t>(crop.width) * crop.height * 4);
        for (int32_t y = 0; y < crop.height; ++y) {
            for (int32_t x = 0; x < crop.width; ++x) {
                uint8_t* p = &in[(static_cast<size_t>(y) * crop.width + x) * 4];
                std::memcpy(p, image.Pixel(crop.x + x, crop.y + y), 3);
                p[3] = image.alpha[static_cast<size_t>(crop.y + y) * image.width + crop.x + x];
            }
        }
        std::vector<uint8_t> scaled(static_cast<size_t>(width) * height * 4);
        // Channel 3 is named as the alpha and the flags are 0, so stb weights the colour itself;
        // otherwise the hidden colour of transparent pixels would bleed into the edges.
        ok = stbir_resize_uint8_srgb(in.data(), crop.width, crop.height, crop.width * 4, scaled.data(), width, height,
                                     width * 4, 4, 3, 0);
        out.alpha.resize(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < out.alpha.size(); ++i) {
            std::memcpy(&out.rgb[3 * i], &scaled[4 * i], 3);
            out.alpha[i] = scaled[4 * i + 3];
        }
    }
    if (ok == 0) throw Failure("cannot scale picture to " + std::to_string(width) + "x" + std::to_string(height));
    return out;
}

}  // namespace

Image FitImage(const Image& image, int32_t width, int32_t height) {
    if (image.width == width && image.height == height) return image;
    // For a 400 x 300 picture and a 100 x 100 frame the crop is 300 x 300 from x = 50.
    return ScaleCrop(image, CoverCrop(image.width, image.height, width, height), width, height);
}

Image FitImageInside(const Image& image, int32_t width, int32_t height, const Padding& pad) {
    if (image.width == width && image.height == height) return image;
    // A 400 x 200 picture in a 100 x 100 frame gets a 100 x 50 box; the other 50 lines stay
    // padding.
    const CropBox box = ContainBox(image.width, image.height, width, height);
    // A picture that fits as it is keeps its pixels.
    const Image inner = box.width == image.width && box.height == image.height
                            ? image
                            : ScaleCrop(image, CropBox{0, 0, image.width, image.height}, box.width, box.height);
    Image out(width, height);
    for (size_t i = 0; i < out.rgb.size(); i += 3) std::memcpy(&out.rgb[i], pad.rgb, 3);
    const bool alpha = pad.transparent || !inner.alpha.empty();
    // The plane starts with the padding's alpha; the loop below then overwrites the box. An opaque
    // picture needs 255 written there, or it would vanish in a transparent frame.
    if (alpha) out.alpha.assign(static_cast<size_t>(width) * height, pad.transparent ? 0 : 255);
    for (int32_t y = 0; y < box.height; ++y) {
        std::memcpy(out.Pixel(box.x, box.y + y), inner.Pixel(0, y), static_cast<size_t>(box.width) * 3);
        if (alpha) {
            uint8_t* a = &out.alpha[static_cast<size_t>(box.y + y) * width + box.x];
            if (inner.alpha.empty())
                std::memset(a, 255, static_cast<size_t>(box.width));
            else
                std::memcpy(a, &inner.alpha[static_cast<size_t>(y) * box.width], static_cast<size_t>(box.width));
        }
    }
    return out;
}

namespace {
// Appends, so the bytes come out right whether stb delivers them in one call or several.
void AppendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
}
}  // namespace

std::vector<uint8_t> EncodePng(const Image& image, const std::string& what) {
    std::vector<uint8_t> bytes;
    int ok = 0;
    if (image.alpha.empty()) {
        ok = stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 3, image.rgb.data(),
                                    image.width * 3);
    } else {
        std::vector<uint8_t> rgba(image.alpha.size() * 4);
        for (size_t i = 0; i < image.alpha.size(); ++i) {
            std::memcpy(&rgba[4 * i], &image.rgb[3 * i], 3);
            rgba[4 * i + 3] = image.alpha[i];
        }
        ok = stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 4, rgba.data(), image.width * 4);
    }
    if (ok == 0) throw Failure(what + ": cannot encode PNG");
    return bytes;
}

void WritePng(const Image& image, OutputFile& file) { file.Write(EncodePng(image, file.path())); }

void WritePng(const Image& image, const std::string& path) {
    // Encoding runs between opening and Commit, so a Failure from EncodePng leaves the file
    // uncommitted.
    OutputFile file(path);
    WritePng(image, file);
    file.Commit();
}

}  // namespace quadroll_cli
