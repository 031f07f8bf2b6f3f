/*
 * Plans one frame and flattens the plan into plain integers and bytes that a caller outside C++
 * can read. The caller first asks for the line capacity, makes a table of four bytes for each of
 * those lines, then asks for the plan. The plan is built in a temporary vector and copied out.
 */
#include "adapters/wasm/line_plan_exports.h"

#include <vector>

#include "common/picture_limits.h"
#include "host/picture_layout.h"
#include "host/quadroll_plugin.h"
#include "render/line_table.h"

namespace {

using quadroll_common::SizeFits;  // the sizes quadroll render takes

void PutArea(int32_t* at, const quadroll::AreaRect& r) {
    at[0] = r.column;
    at[1] = r.row;
    at[2] = r.width;
    at[3] = r.height;
}

}  // namespace

extern "C" {

int32_t quadroll_line_capacity(int32_t width, int32_t height) {
    return SizeFits(width, height) ? quadroll::LineTableCapacity(width, height) : 0;
}

int32_t quadroll_plan_lines(int32_t width, int32_t height, uint32_t effectFlags, uint32_t options, float progress,
                            int32_t* header, uint8_t* table) {
    if (header == nullptr || table == nullptr || !SizeFits(width, height)) return 0;
    // Sized for the largest plan of this rectangle, since the real line count is known only after
    // planning.
    std::vector<quadroll::TableLine> lines(static_cast<size_t>(quadroll::LineTableCapacity(width, height)));
    const quadroll::FrameLines f =
        quadroll::PlanFrameLines(width, height, quadroll::StyleOf(effectFlags), (options & EFFECT_OPTION_REVERSE) != 0,
                                 progress, lines.data());
    const auto isTo = [](quadroll::FramePicture p) { return p == quadroll::FramePicture::kTo ? 1 : 0; };
    header[0] = isTo(f.base);
    header[1] = isTo(f.revealed);
    header[2] = f.revealedAreaCount;
    // Both areas are written whatever header[2] says, so a reader must use only that many.
    PutArea(header + 3, f.revealedAreas[0]);
    PutArea(header + 7, f.revealedAreas[1]);
    header[11] = f.rolling ? 1 : 0;
    PutArea(header + 12, f.quarter);
    header[16] = f.linesAreColumns ? 1 : 0;
    header[17] = f.lineCount;
    for (int32_t i = 0; i < f.lineCount; ++i) {
        const quadroll::TableLine& line = lines[static_cast<size_t>(i)];
        uint8_t* b = table + 4 * static_cast<size_t>(i);
        b[0] = static_cast<uint8_t>(line.sourceLine & 0xFF);
        b[1] = static_cast<uint8_t>(line.sourceLine >> 8);
        b[2] = line.darken;
        b[3] = line.picture == quadroll::FramePicture::kTo ? 255 : 0;
    }
    return 1;
}

}  // extern "C"
