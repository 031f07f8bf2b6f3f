#include "render/row_source.h"

#include <cstddef>

namespace quadroll {

RowSource RowSourceOf(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                      int32_t stride, int32_t row) {
    const int32_t n = setup.n;
    const LineDecision line = DecideLine(setup, reversed ? n - 1 - row : row);
    if (line.zone == Zone::kFlat) return {rolled + ptrdiff_t{row} * stride, 0};
    if (line.zone == Zone::kUncovered) return {revealed + ptrdiff_t{row} * stride, 0};
    const int32_t source = reversed ? n - 1 - line.sourceLine : line.sourceLine;
    return {rolled + ptrdiff_t{source} * stride, line.darken};
}

}  // namespace quadroll
