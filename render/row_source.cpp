#include "render/row_source.h"

#include <cstddef>

namespace quadroll {

namespace {

RowSource SourceOf(const LineDecision& line, int32_t n, bool reversed, const uint8_t* rolled,
                   const uint8_t* revealed, int32_t stride, int32_t row) {
    if (line.zone == Zone::kFlat) return {rolled + ptrdiff_t{row} * stride, 0};
    if (line.zone == Zone::kUncovered) return {revealed + ptrdiff_t{row} * stride, 0};
    const int32_t source = reversed ? n - 1 - line.sourceLine : line.sourceLine;
    return {rolled + ptrdiff_t{source} * stride, line.darken};
}

}  // namespace

RowSource RowSourceOf(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                      int32_t stride, int32_t row) {
    const int32_t n = setup.n;
    const LineDecision line = DecideLine(setup, reversed ? n - 1 - row : row);
    return SourceOf(line, n, reversed, rolled, revealed, stride, row);
}

RowSources::RowSources(const RollSetup& setup, bool reversed, const uint8_t* rolled, const uint8_t* revealed,
                       int32_t stride)
    : setup_(setup), reversed_(reversed), rolled_(rolled), revealed_(revealed), stride_(stride) {
    const LineBand band = BandOf(setup);
    bandFirst_ = reversed ? setup.n - band.high : band.low;
    bandEnd_ = reversed ? setup.n - band.low : band.high;
}

RowSource RowSources::Of(int32_t row) {
    const int32_t n = setup_.n;
    // Before the band's first line every line is flat, from its end on
    // uncovered (BandOf); reversed, the rows run the other way.
    if (row < bandFirst_ || row >= bandEnd_) {
        const bool flat = (row < bandFirst_) != reversed_;
        return {(flat ? rolled_ : revealed_) + ptrdiff_t{row} * stride_, 0};
    }
    if (row < ready_ || row >= readyEnd_) {
        ready_ = row;
        readyEnd_ = bandEnd_ - row < kKnown ? bandEnd_ : row + kKnown;
        if (reversed_) {
            DecideBandLines(setup_, n - readyEnd_, n - ready_, known_);
        } else {
            DecideBandLines(setup_, ready_, readyEnd_, known_);
        }
    }
    const int32_t slot = reversed_ ? (n - 1 - row) - (n - readyEnd_) : row - ready_;
    return SourceOf(known_[slot], n, reversed_, rolled_, revealed_, stride_, row);
}

}  // namespace quadroll
