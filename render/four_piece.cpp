#include "render/four_piece.h"

#include <cstddef>

#include "render/phase.h"
#include "render/pixel_rows.h"
#include "render/roll_piece.h"

namespace quadroll {

namespace {

constexpr double kColumnRadius = 0.305;
constexpr double kRowRadius = 0.405;

struct PieceCall {
    int32_t pieceColumn;
    int32_t pieceRow;
    int32_t rollType;
};

// Which quarter moves in each phase, where it sits and how it rolls.
PieceCall PieceFor(bool horizontal, int32_t phase, int32_t halfW, int32_t halfH) {
    switch (phase) {
        case 1: return {0, halfH, horizontal ? 1 : 3};
        case 2: return {halfW, halfH, horizontal ? 2 : 3};
        case 3: return {halfW, 0, horizontal ? 2 : 4};
        default: return {0, 0, horizontal ? 1 : 4};
    }
}

}  // namespace

void RenderFrame(const FrameGeometry& frame, uint32_t effectFlags, uint8_t options, float progress) {
    const int32_t width = frame.rectWidth;
    const int32_t height = frame.rectHeight;
    // An empty rectangle writes nothing on any path.
    if (width <= 0 || height <= 0) return;

    const ptrdiff_t stride = frame.stride;
    const ptrdiff_t rowBytes = ptrdiff_t{width} * 3;
    uint8_t* out = frame.outOrigin;

    const uint32_t bits = FloatBits(progress);
    if ((bits & 0x7FFFFFFFu) == 0) {
        CopyRows(out, frame.fromOrigin, stride, height, rowBytes);
        return;
    }
    if (bits == 0x3F800000u) {
        CopyRows(out, frame.toOrigin, stride, height, rowBytes);
        return;
    }

    const int32_t halfW = width / 2;
    const int32_t halfH = height / 2;
    const int32_t halfWUp = (width + (width & 1)) / 2;
    const int32_t halfHUp = (height + (height & 1)) / 2;

    const bool reverse = (options & EFFECT_OPTION_REVERSE) != 0;
    const float framePercent = FramePercent(progress, reverse);
    const uint8_t* rolled = reverse ? frame.toOrigin : frame.fromOrigin;
    const uint8_t* revealed = reverse ? frame.fromOrigin : frame.toOrigin;

    CopyRows(out, rolled, stride, height, rowBytes);

    bool horizontal;
    if (effectFlags & EFFECT_FLAG_HORIZONTAL) {
        horizontal = true;
    } else if (effectFlags & EFFECT_FLAG_VERTICAL) {
        horizontal = false;
    } else {
        return;
    }

    const int32_t phase = ChoosePhase(framePercent);
    if (phase == 0) return;

    // Quarters already rolled away show the revealed picture.
    const ptrdiff_t middle = ptrdiff_t{halfH} * stride;
    if (phase == 2) {
        CopyRows(out + middle, revealed + middle, stride, height - halfH, ptrdiff_t{halfWUp} * 3);
    } else if (phase >= 3) {
        CopyRows(out + middle, revealed + middle, stride, halfHUp, rowBytes);
        if (phase == 4) {
            const ptrdiff_t column = ptrdiff_t{halfW} * 3;
            CopyRows(out + column, revealed + column, stride, halfH, ptrdiff_t{width - halfW} * 3);
        }
    }

    const PieceCall piece = PieceFor(horizontal, phase, halfW, halfH);
    RollPiece(rolled, revealed, out, halfWUp, halfHUp, piece.pieceColumn, piece.pieceRow, 3, 1,
              PhasePercent(framePercent, phase), piece.rollType, horizontal ? kColumnRadius : kRowRadius,
              frame.stride);
}

}  // namespace quadroll
