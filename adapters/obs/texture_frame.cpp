/*
 * Turns the bottom-up frame plan of the render module into top-down texture coordinates. Plan asks
 * for the frame's lines, flips the rectangles, and, while a quarter is rolling, packs one table
 * texel per line. Both buffers belong to the planner and are reused from frame to frame.
 */
#include "adapters/obs/texture_frame.h"

#include <cstddef>

namespace quadroll_obs {

namespace {

// Buffer rows [row, row + height) of a bottom-up picture of cy rows as
// texture rows.
PixelBox Flipped(const quadroll::AreaRect& r, uint32_t cy) {
    // With cy = 1080, the bottom half (row 0, height 540) gets top = 540 and so covers texture
    // rows 540 to 1080.
    const int32_t top = static_cast<int32_t>(cy) - r.row - r.height;
    return {static_cast<float>(r.column), static_cast<float>(top), static_cast<float>(r.column + r.width),
            static_cast<float>(top + r.height)};
}

}  // namespace

TextureFrame TexturePlanner::Plan(uint32_t cx, uint32_t cy, bool vertical, bool reverse, float t) {
    const auto w = static_cast<int32_t>(cx), h = static_cast<int32_t>(cy);
    const auto capacity = static_cast<size_t>(quadroll::LineTableCapacity(w, h));
    // Reallocates only when the canvas needs another capacity. Texels past lineCount may hold
    // lines of earlier frames, so readers must stop at lineCount.
    if (lines_.size() != capacity) {
        lines_.assign(capacity, {});
        bytes_.assign(capacity * 4, 0);
    }
    const quadroll::FrameLines f = quadroll::PlanFrameLines(
        w, h, vertical ? quadroll::RollStyle::kVertical : quadroll::RollStyle::kHorizontal, reverse, t,
        lines_.data());

    TextureFrame frame;
    frame.baseIsB = f.base == quadroll::FramePicture::kTo;
    frame.revealedIsB = f.revealed == quadroll::FramePicture::kTo;
    for (int32_t i = 0; i < f.revealedAreaCount; ++i) frame.areas[i] = Flipped(f.revealedAreas[i], cy);
    // The quarter stays empty and lineCount 0 here, and the table bytes are left as they were.
    if (!f.rolling) return frame;

    frame.rolling = true;
    frame.linesAreColumns = f.linesAreColumns;
    frame.quarter = Flipped(f.quarter, cy);
    frame.lineCount = f.lineCount;
    const int32_t n = f.lineCount;
    for (int32_t texel = 0; texel < n; ++texel) {
        // Columns run the same way in both; rows run backwards.
        const quadroll::TableLine& line = lines_[f.linesAreColumns ? texel : n - 1 - texel];
        // Source lines count from the quarter's bottom row: with y0 = 0 and n = 540, sourceLine 0
        // becomes texture row 539.
        const int32_t source = f.linesAreColumns ? f.quarter.column + line.sourceLine
                                                 : static_cast<int32_t>(frame.quarter.y0) + (n - 1 - line.sourceLine);
        uint8_t* b = &bytes_[static_cast<size_t>(texel) * 4];
        // Source 1000 is stored as 232 and 3, since 3 * 256 + 232 = 1000. Two bytes carry
        // positions up to 65535.
        b[0] = static_cast<uint8_t>(source & 0xFF);
        b[1] = static_cast<uint8_t>(source >> 8);
        b[2] = line.darken;
        b[3] = line.picture == quadroll::FramePicture::kTo ? 255 : 0;
    }
    return frame;
}

}  // namespace quadroll_obs
