// line_table.h - one frame as areas and a table of the moving quarter's
// lines, for drawers that fetch every output pixel themselves (a shader
// over two textures) instead of having RenderFrame write it.
//
// The decisions are RenderFrame's (four_piece.h): the same ends, phase,
// quarter, roll set-up and line decisions. In buffer rows and columns of a
// rectangle `width` x `height`, output pixel (x, y) is:
//   - inside `quarter` (when `rolling`): table[i], with i its line within the
//     quarter (x - quarter.column when lines are columns, else
//     y - quarter.row): pixel of `picture` at the quarter's buffer line
//     `sourceLine` (same place along the line), each colour byte v
//     becoming v - darken, floored at 0;
//   - else inside one of revealedAreas[0 .. revealedAreaCount): pixel (x, y)
//     of `revealed`;
//   - else pixel (x, y) of `base`.
// Every decision is per line; the table lists a quarter's lines in buffer
// order, source lines as buffer lines of the quarter (a reversed roll type
// already counted back).
#pragma once

#include <cstdint>

#include "render/frame.h"

namespace quadroll {

// One of the frame's two pictures.
enum class FramePicture : uint8_t {
    kFrom,  // the picture the transition starts from
    kTo,    // the picture it ends on
};

struct AreaRect {
    int32_t column, row, width, height;
};

struct TableLine {
    FramePicture picture;
    uint8_t darken;      // 0 .. 30
    int32_t sourceLine;  // 0 .. lineCount-1, buffer line within the quarter
};

struct FrameLines {
    FramePicture base = FramePicture::kFrom;      // where nothing below applies
    FramePicture revealed = FramePicture::kTo;
    int32_t revealedAreaCount = 0;                // 0 .. 2
    AreaRect revealedAreas[2] = {};
    bool rolling = false;                          // a quarter moves
    AreaRect quarter = {};
    bool linesAreColumns = false;
    int32_t lineCount = 0;                         // entries of the table written
};

// Table entries a frame of this size may need: the larger quarter side.
int32_t LineTableCapacity(int32_t width, int32_t height);

// The frame at `progress` (any float) of a width x height rectangle. table
// holds LineTableCapacity(width, height) entries; only the first lineCount
// are written. A rectangle with no pixels gives a frame of `base` alone.
FrameLines PlanFrameLines(int32_t width, int32_t height, RollStyle style, bool reverse, float progress,
                          TableLine* table);

}  // namespace quadroll
