// image_file.h - reading, fitting and writing picture files.
//
// LoadImage reads a PNG, JPEG or BMP file (picture_readers.h) as RGB and
// throws Failure naming the file when it is missing, not a regular file,
// unreadable, not a picture, broken, or of a size outside picture_limits.h.
// FitImage (stb_image_resize) scales a picture to cover width x height
// without distortion and crops the overflow evenly from both sides;
// CoverCrop (common/cover_crop.h) is the part it keeps. FitImageInside
// scales it to fit inside width x height instead (ContainBox,
// common/contain_box.h, is where it goes) and pads the rest; a picture
// that already fits is not scaled at all. Both scale a picture with alpha as RGBA and keep its alpha.
// WritePng (stb_image_write, which reads only our own pixels) writes through
// an OutputFile: whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/pictures/picture.h"
#include "common/contain_box.h"
#include "common/cover_crop.h"
#include "common/picture_limits.h"

namespace quadroll_cli {

// Throws UsageError "<what>: ..." for a size SizeProblem finds wrong: a
// size the command line asks for.
void CheckPictureSize(const std::string& what, int64_t width, int64_t height);

// What fills the part of the frame a contained picture leaves.
struct Padding {
    uint8_t rgb[3] = {0, 0, 0};
    bool transparent = false;  // alpha 0 there (the output then has alpha)
};

Image LoadImage(const std::string& path);
Image FitImage(const Image& image, int32_t width, int32_t height);
Image FitImageInside(const Image& image, int32_t width, int32_t height, const Padding& pad);
void WritePng(const Image& image, const std::string& path);
// The PNG bytes of `image`; `what` names it in errors.
std::vector<uint8_t> EncodePng(const Image& image, const std::string& what);

class OutputFile;
// Writes `image` as PNG into `file`, which the caller commits.
void WritePng(const Image& image, OutputFile& file);

}  // namespace quadroll_cli
