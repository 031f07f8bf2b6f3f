/*
 * Moves frames between ffmpeg's raw byte layouts and a HostPicture, whose rows are stored bottom
 * line first, so both directions reverse the row order. Packed bgr24 needs only a copy per row,
 * while yuv420p goes through an integer colour matrix, split into bands over several threads.
 * RawFrameBytes and the two row converters must agree on the plane layout, Y then U then V with
 * odd sides rounded up. Buffers and pictures must arrive already sized, since the converters
 * neither allocate nor check them.
 */
#include "tools/quadroll/media/raw_frame.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace quadroll_cli {

namespace {

// Rounds up so that an odd last column or row still has a chroma sample: a side of 5 gives 3.
size_t Half(int32_t side) { return (static_cast<size_t>(side) + 1) / 2; }

// Some Y, U, V triples lie outside the RGB cube, and a bare cast would wrap 256 round to 0.
uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Runs work(first_row, end_row) over bands of even height covering `height`
// rows, on several threads when the frame is large enough to gain from it.
template <typename Work>
void InBands(int32_t width, int32_t height, const Work& work) {
    const int64_t pixels = int64_t{width} * height;
    // hardware_concurrency may return 0 when the count is unknown; the lower bound of 1 keeps the
    // division below valid.
    unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    if (pixels < 256 * 1024) threads = 1;
    // Rounds the share up, then up again to an even number, because two picture rows share one
    // chroma row and a band must not split such a pair. For 1080 rows and 8 threads the share is
    // 135 and the band 136, so the last band starts at 952 and holds 128 rows.
    const int32_t band = ((height + static_cast<int32_t>(threads) - 1) / static_cast<int32_t>(threads) + 1) & ~1;
    std::vector<std::thread> helpers;
    for (int32_t y = band; y < height; y += band) helpers.emplace_back(work, y, std::min(height, y + band));
    work(0, std::min(height, band));
    // The work holds references to the caller's buffers, so no helper may outlive this call.
    for (std::thread& t : helpers) t.join();
}

void YuvRowsToHost(const uint8_t* raw, HostPicture* picture, int32_t y0, int32_t y1) {
    const int32_t w = picture->width, h = picture->height;
    const size_t cw = Half(w);
    const uint8_t* yPlane = raw;
    const uint8_t* uPlane = raw + static_cast<size_t>(w) * h;
    const uint8_t* vPlane = uPlane + cw * Half(h);
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* ys = yPlane + static_cast<size_t>(y) * w;
        const uint8_t* us = uPlane + static_cast<size_t>(y / 2) * cw;
        const uint8_t* vs = vPlane + static_cast<size_t>(y / 2) * cw;
        uint8_t* out = picture->bits.data() + static_cast<size_t>(h - 1 - y) * picture->stride;
        for (int32_t x = 0; x < w; ++x) {
            // Fixed point with 8 fraction bits; the 128 rounds the later shift. Luma 235 with
            // neutral chroma gives 298 * 219 + 128 = 65390, and >> 8 makes that 255; luma 16 gives
            // 0. Each chroma sample is repeated over its 2 x 2 block without interpolation.
            const int c = 298 * (ys[x] - 16) + 128, d = us[x / 2] - 128, e = vs[x / 2] - 128;
            out[3 * x + 0] = Clamp((c + 516 * d) >> 8);
            out[3 * x + 1] = Clamp((c - 100 * d - 208 * e) >> 8);
            out[3 * x + 2] = Clamp((c + 409 * e) >> 8);
        }
    }
}

// Rows y0 to y1 (y0 even) of a host picture into the planes; each chroma
// sample takes the rounded mean of the pixels of its block.
void HostRowsToYuv(const HostPicture& picture, uint8_t* raw, int32_t y0, int32_t y1) {
    const int32_t w = picture.width, h = picture.height;
    const size_t cw = Half(w);
    uint8_t* yPlane = raw;
    uint8_t* uPlane = raw + static_cast<size_t>(w) * h;
    uint8_t* vPlane = uPlane + cw * Half(h);
    auto row = [&](int32_t y) { return picture.bits.data() + static_cast<size_t>(h - 1 - y) * picture.stride; };
    for (int32_t y = y0; y < y1; y += 2) {
        // The last row of an odd height has no partner, so its blocks are one row high.
        const int32_t rows = y + 1 < h ? 2 : 1;
        for (int32_t k = 0; k < rows; ++k) {
            const uint8_t* in = row(y + k);
            uint8_t* ys = yPlane + static_cast<size_t>(y + k) * w;
            for (int32_t x = 0; x < w; ++x) {
                const int b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
                // Needs no clamp: the weights add up to 220, so white gives (56100 + 128) >> 8 =
                // 219, plus 16 is 235, and black gives 16.
                ys[x] = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            }
        }
        uint8_t* us = uPlane + static_cast<size_t>(y / 2) * cw;
        uint8_t* vs = vPlane + static_cast<size_t>(y / 2) * cw;
        for (int32_t x = 0; x < w; x += 2) {
            const int32_t cols = x + 1 < w ? 2 : 1, count = rows * cols;
            int sb = 0, sg = 0, sr = 0;
            for (int32_t k = 0; k < rows; ++k)
                for (int32_t j = 0; j < cols; ++j) {
                    const uint8_t* p = row(y + k) + 3 * (x + j);
                    sb += p[0], sg += p[1], sr += p[2];
                }
            // Adding half the count rounds to nearest: a sum of 42 over 4 pixels becomes 44 / 4 =
            // 11. At odd edges count falls to 2 or 1, so only real pixels are averaged.
            const int b = (sb + count / 2) / count, g = (sg + count / 2) / count, r = (sr + count / 2) / count;
            us[x / 2] = Clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            vs[x / 2] = Clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
}

}  // namespace

const char* PixelFormatName(RawPixels pixels) { return pixels == RawPixels::kBgr24 ? "bgr24" : "yuv420p"; }

// ffmpeg applies options to the input that follows them, so format, size and rate have to stand
// before -i; raw video carries no header to read them from.
std::vector<std::string> RawFrameInput(RawPixels pixels, int32_t width, int32_t height, const std::string& rate) {
    return {"-f", "rawvideo", "-pix_fmt", PixelFormatName(pixels),
            "-s", std::to_string(width) + "x" + std::to_string(height), "-framerate", rate, "-i", "pipe:0"};
}

// For 5 x 3 in yuv420p this is 15 luma bytes plus two planes of 3 x 2, 27 in all.
size_t RawFrameBytes(RawPixels pixels, int32_t width, int32_t height) {
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    return pixels == RawPixels::kBgr24 ? area * 3 : area + 2 * Half(width) * Half(height);
}

void RawToHost(RawPixels pixels, const uint8_t* raw, HostPicture* picture) {
    if (pixels == RawPixels::kYuv420p) {
        InBands(picture->width, picture->height,
                [&](int32_t y0, int32_t y1) { YuvRowsToHost(raw, picture, y0, y1); });
        return;
    }
    // Row order flips; the bytes of a row are the same.
    const size_t row = static_cast<size_t>(picture->width) * 3;
    for (int32_t y = 0; y < picture->height; ++y)
        std::memcpy(picture->bits.data() + static_cast<size_t>(picture->height - 1 - y) * picture->stride,
                    raw + row * static_cast<size_t>(y), row);
}

void HostToRaw(RawPixels pixels, const HostPicture& picture, uint8_t* raw) {
    if (pixels == RawPixels::kYuv420p) {
        InBands(picture.width, picture.height,
                [&](int32_t y0, int32_t y1) { HostRowsToYuv(picture, raw, y0, y1); });
        return;
    }
    const size_t row = static_cast<size_t>(picture.width) * 3;
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(raw + row * static_cast<size_t>(y),
                    picture.bits.data() + static_cast<size_t>(picture.height - 1 - y) * picture.stride, row);
}

}  // namespace quadroll_cli
