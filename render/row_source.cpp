/*
 * Answers, for one output row, which picture row it shows and how much to darken it. RowSourceOf
 * decides a single row on its own, while RowSources keeps a band for repeated calls and consults
 * it only for rows inside.
 */
#include "render/row_source.h"

#include <cstddef>

namespace quadroll {

namespace {

RowSource SourceOf(const LineDecision& line, int32_t n, bool reversed, const uint8_t* rolled,
                   const uint8_t* revealed, ptrdiff_t stride, int32_t row) {
    if (line.zone == Zone::kFlat) return {rolled + ptrdiff_t{row} * stride, 0};
    if (line.zone == Zone::kUncovered) return {revealed + ptrdiff_t{row} * stride, 0};
    const int32_t source = reversed ? n - 1 - line.sourceLine : line.sourceLine;
    return {rolled + ptrdiff_t{source} * stride, line.darken};
}

}  // namespace

RowSource RowSourceOf(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                      ptrdiff_t stride, int32_t row) {
    const int32_t n = setup.n;
    const LineDecision line = DecideLine(setup, reversed ? n - 1 - row : row);
    return SourceOf(line, n, reversed, rolled, revealed, stride, row);
}

RowSources::RowSources(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                       ptrdiff_t stride, bool descending)
    : n_(setup.n),
      reversed_(reversed),
      rolled_(rolled),
      revealed_(revealed),
      stride_(stride),
      band_(setup, reversed, descending) {}

RowSource RowSources::Of(int32_t row) {
    // Before the band's first line every line is flat, from its end on
    // uncovered (BandOf); reversed, the rows run the other way.
    if (row < band_.First() || row >= band_.End()) {
        // Reversal swaps the sides: rows before the band are then uncovered and rows after it
        // flat.
        const bool flat = (row < band_.First()) != reversed_;
        return {(flat ? rolled_ : revealed_) + ptrdiff_t{row} * stride_, 0};
    }
    // The band takes the buffer row itself, whereas DecideLine needs the logical line.
    return SourceOf(band_.At(row), n_, reversed_, rolled_, revealed_, stride_, row);
}

}  // namespace quadroll
