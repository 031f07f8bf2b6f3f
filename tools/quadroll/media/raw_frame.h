// raw_frame.h - video frames as they cross the pipes to and from ffmpeg,
// and their way into the editor's picture layout and back.
//
// Two forms, both top line first:
//   kBgr24    packed B, G, R rows, width * 3 bytes each; exact both ways.
//   kYuv420p  planar 8-bit Y, then U and V at half width and height
//             (rounded up), BT.601 limited range. What H.264 and VP9
//             encode, so frames that are not rolled never need converting.
// RawToHost fills a HostPicture (picture.h) of the same size, padding left
// alone; HostToRaw is the reverse. For kYuv420p the conversion uses the same
// integer matrix both ways, so a picture that goes there and back moves by at
// most a level or so per sample (chroma is averaged over each 2 x 2 block on
// the way back). Large frames are converted in bands on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/quadroll/pictures/picture.h"

namespace quadroll_cli {

enum class RawPixels { kBgr24, kYuv420p };

// ffmpeg's -pix_fmt name.
const char* PixelFormatName(RawPixels pixels);
size_t RawFrameBytes(RawPixels pixels, int32_t width, int32_t height);
// The arguments that make ffmpeg read such frames of width x height at
// `rate` ("25", "30000/1001") from its stdin, "-f rawvideo" to "-i pipe:0".
std::vector<std::string> RawFrameInput(RawPixels pixels, int32_t width, int32_t height, const std::string& rate);

void RawToHost(RawPixels pixels, const uint8_t* raw, HostPicture* picture);
void HostToRaw(RawPixels pixels, const HostPicture& picture, uint8_t* raw);

}  // namespace quadroll_cli
