/*
 * Patches a converted yuv420p frame with the source samples of pixels the roll left unchanged. It
 * walks the picture two lines at a time: each pair is first classified pixel by pixel against both
 * sides, copying luma on the way, and that classification then decides which chroma samples can be
 * copied. The line offset comes from the rolled picture's stride and serves all three pictures, so
 * they must share size and stride.
 */
#include "cli/media/unrolled_pixels.h"

#include <cstring>
#include <vector>

namespace quadroll_cli {

namespace {

enum Source : uint8_t { kDrawn = 0, kFrom = 1, kTo = 2 };

}  // namespace

void KeepUnrolledSamples(const HostPicture& from, const uint8_t* from_raw, const HostPicture& to,
                         const uint8_t* to_raw, const HostPicture& rolled, uint8_t* raw) {
    const int32_t w = rolled.width, h = rolled.height;
    const size_t cw = (static_cast<size_t>(w) + 1) / 2, ch = (static_cast<size_t>(h) + 1) / 2;
    const size_t luma = static_cast<size_t>(w) * h;
    // Which side each pixel of the line pair in hand still shows.
    std::vector<uint8_t> source(2 * static_cast<size_t>(w));
    // Two lines make one chroma row. With an odd height the last pass has one line, and the second
    // half of source, stale from the pass before, is not read.
    for (int32_t y = 0; y < h; y += 2) {
        const int32_t rows = y + 1 < h ? 2 : 1;
        for (int32_t k = 0; k < rows; ++k) {
            // Host pictures keep their bottom line first.
            const size_t line = static_cast<size_t>(h - 1 - (y + k)) * rolled.stride;
            const uint8_t* r = rolled.bits.data() + line;
            const uint8_t* a = from.bits.data() + line;
            const uint8_t* b = to.bits.data() + line;
            uint8_t* s = source.data() + static_cast<size_t>(k) * w;
            const size_t at = static_cast<size_t>(y + k) * w;
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = r + 3 * x;
                // FROM is tested first, so a pixel equal on both sides counts as FROM's.
                s[x] = std::memcmp(p, a + 3 * x, 3) == 0 ? kFrom : std::memcmp(p, b + 3 * x, 3) == 0 ? kTo : kDrawn;
                if (s[x] == kFrom) raw[at + x] = from_raw[at + x];
                else if (s[x] == kTo) raw[at + x] = to_raw[at + x];
            }
        }
        const size_t crow = static_cast<size_t>(y / 2) * cw;
        for (int32_t x = 0; x < w; x += 2) {
            const int32_t cols = x + 1 < w ? 2 : 1;
            const uint8_t side = source[x];
            // The block's top-left pixel picks the side and the others must agree. One drawn
            // pixel, or a mix of FROM and TO, leaves the converted chroma in place.
            bool whole = side != kDrawn;
            for (int32_t k = 0; k < rows && whole; ++k)
                for (int32_t j = 0; j < cols; ++j) whole = whole && source[static_cast<size_t>(k) * w + x + j] == side;
            if (!whole) continue;
            const uint8_t* kept = side == kFrom ? from_raw : to_raw;
            // U starts right after the luma and V one chroma plane later. For 5 x 3 that is 15 and
            // 15 + 3 * 2 = 21.
            for (size_t plane : {luma, luma + cw * ch}) raw[plane + crow + x / 2] = kept[plane + crow + x / 2];
        }
    }
}

}  // namespace quadroll_cli
