// image_file.h - reading, fitting and writing picture files.
//
// LoadImage reads a PNG, JPEG or BMP file (picture_readers.h) as RGB and
// throws Failure naming the file when it is missing, not a regular file,
// unreadable, not a picture, broken, or of a size outside picture_limits.h.
// FitImage (stb_image_resize) scales a picture to cover width x height
// without distortion and crops the overflow evenly from both sides;
// CoverCrop (common/cover_crop.h) is the part it keeps.
// WritePng (stb_image_write, which reads only our own pixels) writes through
// an OutputFile: whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/quadroll/pictures/picture.h"
#include "common/cover_crop.h"
#include "common/picture_limits.h"

namespace quadroll_cli {

// Throws UsageError "<what>: ..." for a size SizeProblem finds wrong: a
// size the command line asks for.
void CheckPictureSize(const std::string& what, int64_t width, int64_t height);

Image LoadImage(const std::string& path);
Image FitImage(const Image& image, int32_t width, int32_t height);
void WritePng(const Image& image, const std::string& path);
// The PNG bytes of `image`; `what` names it in errors.
std::vector<uint8_t> EncodePng(const Image& image, const std::string& what);

class OutputFile;
// Writes `image` as PNG into `file`, which the caller commits.
void WritePng(const Image& image, OutputFile& file);

}  // namespace quadroll_cli
