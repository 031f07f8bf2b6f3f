// line_plan_exports.h - a frame as the areas and the moving quarter's line
// table (render/line_table.h), for a page that draws the frame on the GPU
// by fetching every pixel from the two pictures itself.
//
// Everything is in the rectangle's buffer rows and columns (row 0 at the
// bottom, as the module counts them). The header is 18 int32 words:
//   0 base picture (0 from, 1 to), 1 revealed picture, 2 revealed areas
//   in use (0 .. 2), 3..6 area 0 and 7..10 area 1 (column, row, width,
//   height), 11 rolling (0 or 1), 12..15 the quarter (column, row, width,
//   height), 16 lines are columns (0 or 1), 17 lines in the table.
// The table holds 4 bytes a line, in buffer order within the quarter: the
// source line within the quarter (low byte, high byte), the darkening, and
// 255 when the line comes from `to`, else 0.
#pragma once

#include <cstdint>

extern "C" {

// The table's capacity in lines for a width x height rectangle (the
// larger side of a quarter); 0 for a size the module refuses.
int32_t quadroll_line_capacity(int32_t width, int32_t height);

// The frame at `progress` of a width x height rectangle into `header` and
// `table` (quadroll_line_capacity lines). Returns 1, or 0 without writing
// for a size the module refuses.
int32_t quadroll_plan_lines(int32_t width, int32_t height, uint32_t effectFlags, uint32_t options, float progress,
                            int32_t* header, uint8_t* table);

}  // extern "C"
