// moving_quarter.h - which quarter moves in each phase, where it sits, how
// it rolls and with which radius factor.
//
// phase is 1 .. 4; halfW and halfH are the rectangle's truncated halves.
// The quarter is halfWUp x halfHUp pixels from (pieceColumn, pieceRow), in
// buffer rows and columns of the rectangle. Roll types 1 and 2 roll across
// columns (2 counting them backwards), 3 and 4 across rows (3 backwards).
#pragma once

#include <cstdint>

namespace quadroll {

inline constexpr double kColumnRadius = 0.305;
inline constexpr double kRowRadius = 0.405;

struct PieceCall {
    int32_t pieceColumn;
    int32_t pieceRow;
    int32_t rollType;
};

inline PieceCall PieceFor(bool horizontal, int32_t phase, int32_t halfW, int32_t halfH) {
    switch (phase) {
        case 1: return {0, halfH, horizontal ? 1 : 3};
        case 2: return {halfW, halfH, horizontal ? 2 : 3};
        case 3: return {halfW, 0, horizontal ? 2 : 4};
        default: return {0, 0, horizontal ? 1 : 4};
    }
}

}  // namespace quadroll
