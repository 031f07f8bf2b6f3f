// piece_runs.h - the roll's line decisions turned into byte moves.
//
// A piece's pointers address its first pixel in the rolled picture (A), the
// revealed picture (B) and the output; rows are `stride` bytes apart. Lines
// are columns for roll types 1 and 2 and rows for 3 and 4; `reversed` is
// true for types 2 and 3, whose buffer line c is logical line n - 1 - c.
// Every line is decided once, by PlanLine, and its arithmetic is not
// repeated here. Nothing outside the piece is read.
#pragma once

#include <cstdint>

#include "render/roll_line.h"
#include "render/row_runs.h"

namespace quadroll {

// Columns [first, n) of a column piece as runs of its row 0, in buffer
// order: flat and uncovered columns and straight stretches of the front side
// as blocks, the mirrored back side and short stretches as gathers. The
// piece's column 0 lands at output byte outByte0 of the plan's row. Stops
// while at least two runs are still free, so a caller may add one more
// block after it; returns the first column not planned (n when all are).
int32_t PlanColumns(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                    int32_t outByte0, int32_t first, RowPlan* plan);

// The source of buffer row `row` (0 .. n-1) of a row piece: where its bytes
// come from (row 0 of the pixel span of that source row) and by how much
// they are darkened.
struct RowSource {
    const uint8_t* source;
    uint8_t darken;
};
RowSource PlanRow(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                  int32_t stride, int32_t row);

}  // namespace quadroll
