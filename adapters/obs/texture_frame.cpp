#include "adapters/obs/texture_frame.h"

#include <cstddef>

namespace quadroll_obs {

namespace {

// Where plan positions land in the textures, one axis at a time: buffer
// columns are texture columns unless mirrored; buffer rows are counted from
// the bottom, so they turn over unless a mirror of rows turns them back.
struct PositionMap {
    bool flipX, flipY;
    int32_t cx, cy;

    PixelBox Box(const quadroll::AreaRect& r) const {
        const int32_t left = flipX ? cx - r.column - r.width : r.column;
        const int32_t top = flipY ? cy - r.row - r.height : r.row;
        return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + r.width),
                static_cast<float>(top + r.height)};
    }
};

}  // namespace

TextureFrame TexturePlanner::Plan(uint32_t cx, uint32_t cy, bool vertical, bool reverse, float t,
                                  const quadroll::RgbaOptions& options) {
    const auto w = static_cast<int32_t>(cx), h = static_cast<int32_t>(cy);
    const auto capacity = static_cast<size_t>(quadroll::LineTableCapacity(w, h));
    if (lines_.size() != capacity) {
        lines_.assign(capacity, {});
        bytes_.assign(capacity * 4, 0);
    }
    const quadroll::FrameLines f = quadroll::PlanFrameLines(
        w, h, vertical ? quadroll::RollStyle::kVertical : quadroll::RollStyle::kHorizontal, reverse, t,
        lines_.data());
    const PositionMap map{quadroll::MirrorsColumns(options.mirror), !quadroll::MirrorsRows(options.mirror), w, h};

    TextureFrame frame;
    frame.keepAlpha = options.keepAlpha;
    frame.baseIsB = f.base == quadroll::FramePicture::kTo;
    frame.revealedIsB = f.revealed == quadroll::FramePicture::kTo;
    for (int32_t i = 0; i < f.revealedAreaCount; ++i) frame.areas[i] = map.Box(f.revealedAreas[i]);
    if (!f.rolling) return frame;

    frame.rolling = true;
    frame.linesAreColumns = f.linesAreColumns;
    frame.quarter = map.Box(f.quarter);
    frame.lineCount = f.lineCount;
    const int32_t n = f.lineCount;
    // Along the lines, a turned axis lists the lines backwards and counts
    // their source lines back from the quarter's far end; across them a
    // source pixel keeps its place, which the map gives the output pixel too.
    const bool turned = f.linesAreColumns ? map.flipX : map.flipY;
    const auto first = static_cast<int32_t>(f.linesAreColumns ? frame.quarter.x0 : frame.quarter.y0);
    for (int32_t texel = 0; texel < n; ++texel) {
        const quadroll::TableLine& line = lines_[turned ? n - 1 - texel : texel];
        const int32_t source = first + (turned ? n - 1 - line.sourceLine : line.sourceLine);
        uint8_t* b = &bytes_[static_cast<size_t>(texel) * 4];
        b[0] = static_cast<uint8_t>(source & 0xFF);
        b[1] = static_cast<uint8_t>(source >> 8);
        b[2] = line.darken;
        b[3] = line.picture == quadroll::FramePicture::kTo ? 255 : 0;
    }
    return frame;
}

}  // namespace quadroll_obs
