// raw_frame.h - video frames as they cross the pipes to and from ffmpeg,
// and their way into the editor's picture layout and back.
//
// Two forms, both top line first:
//   kBgr24    packed B, G, R rows, width * 3 bytes each; exact both ways.
//   kYuv420p  planar 8-bit Y, then U and V at half width and height
//             (rounded up), in the matrix and range the frame converter
//             is given (colour.h; limited unless it says full). What
//             H.264 and VP9 encode, so frames that are not rolled never
//             need converting.
//   kRgba     packed R, G, B, A rows, width * 4 bytes each: frames with
//             alpha, written to ffmpeg only (the converter does not take
//             them; the caller packs them from an Image).
// A FrameConverter turns such frames into a HostPicture (picture.h) of the
// same size and back, padding left alone. yuv420p goes through libswscale
// with accurate rounding; a picture that goes there and back moves by a
// level or two per sample (chroma is shared by each 2 x 2 block). Large
// frames are cut into bands of even height, each with its own pair of
// contexts, converted side by side on a worker pool made once with the
// converter; a band's rows need no row of another band, so the result is
// the same bytes as one context's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/media/colour.h"
#include "cli/pictures/picture.h"
#include "cli/plumbing/worker_pool.h"

struct SwsContext;

namespace quadroll_cli {

enum class RawPixels { kBgr24, kYuv420p, kRgba };

// ffmpeg's -pix_fmt name.
const char* PixelFormatName(RawPixels pixels);
size_t RawFrameBytes(RawPixels pixels, int32_t width, int32_t height);

class FrameConverter {
public:
    // bands 0: as many as pay off for the size and the machine;
    // full_range: yuv420p samples 0-255 instead of 16-235/240.
    FrameConverter(RawPixels pixels, YuvMatrix matrix, int32_t width, int32_t height, int bands = 0,
                   bool full_range = false);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    void ToHost(const uint8_t* raw, HostPicture* picture);
    void ToRaw(const HostPicture& picture, uint8_t* raw);

private:
    struct Band {
        int32_t first = 0, rows = 0;  // first even
        SwsContext* to_host = nullptr;
        SwsContext* to_raw = nullptr;
    };

    RawPixels pixels_;
    int32_t width_, height_;
    std::vector<Band> bands_;
    std::unique_ptr<WorkerPool> pool_;
};

}  // namespace quadroll_cli
