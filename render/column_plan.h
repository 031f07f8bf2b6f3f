// column_plan.h - the column planner: a column piece's line decisions turned
// into one row plan that serves every row of the piece.
//
// A piece's pointers address its first pixel in the rolled picture, the
// revealed picture and the output. Lines are columns (roll types 1 and 2);
// `reversed` is true for type 2, whose buffer column c is logical line
// n - 1 - c. Every line is decided once, by the roll (roll_line.h), and its
// arithmetic is not repeated here. Nothing outside the piece is read.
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

}  // namespace quadroll
