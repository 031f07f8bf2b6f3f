// row_source.h - a row piece's line decisions turned into source rows.
//
// A piece's pointers address its first pixel in the rolled picture, the
// revealed picture and the output; rows are `stride` bytes apart. Lines are
// rows (roll types 3 and 4); `reversed` is true for type 3, whose buffer row
// r is logical line n - 1 - r. Each output row comes whole from one source
// row, darkened or not.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/roll_line.h"

namespace quadroll {

// The source of buffer row `row` (0 .. n-1) of a row piece: where its bytes
// come from (row 0 of the pixel span of that source row) and by how much
// they are darkened.
struct RowSource {
    const uint8_t* source;
    uint8_t darken;
};
RowSource RowSourceOf(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                      ptrdiff_t stride, int32_t row);

// The same for the rows of a whole piece, asked for in increasing order
// (decreasing when `descending`):
// the band's lines are decided a chunk at a time (BandLines, roll_line.h),
// whose arc cosines overlap, the others without any arithmetic. Of(row) equals RowSourceOf(..., row).
class RowSources {
  public:
    RowSources(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed, ptrdiff_t stride,
               bool descending = false);

    RowSource Of(int32_t row);

  private:
    int32_t n_;
    bool reversed_;
    const uint8_t* rolled_;
    const uint8_t* revealed_;
    ptrdiff_t stride_;
    BandLines band_;
};

}  // namespace quadroll
