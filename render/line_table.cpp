/*
 * Turns one moment of the transition into a plan a drawer can follow, writing no pixels.
 * PlanFrameLines settles the two exact ends first, then picks the base picture and phase, lists
 * the finished areas, and fills one table entry per line of the moving quarter. Every early return
 * leaves the table untouched and lineCount at 0. The caller sizes the table with LineTableCapacity
 * beforehand.
 */
#include "render/line_table.h"

#include "render/moving_quarter.h"
#include "render/phase.h"
#include "render/roll_line.h"

namespace quadroll {

int32_t LineTableCapacity(int32_t width, int32_t height) {
    // Lines may run along either side, so the larger one counts, halved rounding up: 5 x 4 needs 3
    // entries.
    const int32_t side = width > height ? width : height;
    return side > 0 ? (side + (side & 1)) / 2 : 0;
}

FrameLines PlanFrameLines(int32_t width, int32_t height, RollStyle style, bool reverse, float progress,
                          TableLine* table) {
    FrameLines frame;
    if (width <= 0 || height <= 0) return frame;

    // Comparing bits makes only exact ends match: the mask drops the sign, so -0.0 counts as zero,
    // and NaN goes on to FramePercent.
    const uint32_t bits = FloatBits(progress);
    if ((bits & 0x7FFFFFFFu) == 0) return frame;  // the from picture whole
    if (bits == 0x3F800000u) {
        frame.base = FramePicture::kTo;
        return frame;
    }

    const FramePicture rolled = reverse ? FramePicture::kTo : FramePicture::kFrom;
    frame.base = rolled;
    frame.revealed = reverse ? FramePicture::kFrom : FramePicture::kTo;
    const float framePercent = FramePercent(progress, reverse);
    const int32_t phase = style == RollStyle::kNone ? 0 : ChoosePhase(framePercent);
    if (phase == 0) return frame;  // the rolled picture whole

    const int32_t halfW = width / 2, halfH = height / 2;
    // With an odd side the halves overlap: width 5 gives columns 0..2 and 2..4, sharing column 2.
    const int32_t halfWUp = (width + (width & 1)) / 2, halfHUp = (height + (height & 1)) / 2;

    // The finished quarters, as the copies of RenderFrame's steps lay them.
    AreaRect* areas = frame.revealedAreas;
    if (phase == 2) areas[frame.revealedAreaCount++] = {0, halfH, halfWUp, height - halfH};
    if (phase >= 3) areas[frame.revealedAreaCount++] = {0, halfH, width, height - halfH};
    if (phase == 4 && halfH > 0) areas[frame.revealedAreaCount++] = {halfW, 0, width - halfW, halfH};

    const bool horizontal = style == RollStyle::kHorizontal;
    const PieceCall piece = PieceFor(horizontal, phase, halfW, halfH);
    frame.rolling = true;
    frame.quarter = {piece.pieceColumn, piece.pieceRow, halfWUp, halfHUp};
    frame.linesAreColumns = horizontal;
    const int32_t n = horizontal ? halfWUp : halfHUp;
    frame.lineCount = n;

    const RollSetup setup =
        MakeRollSetup(n, PhasePercent(framePercent, phase), horizontal ? kColumnRadius : kRowRadius);
    const bool reversed = piece.rollType == 2 || piece.rollType == 3;
    const LineBand band = BandOf(setup);
    for (int32_t k = 0; k < n; ++k) {
        LineDecision d{Zone::kFlat, 0, k};
        if (k >= band.high) {
            d = {Zone::kUncovered, 0, k};
        } else if (k >= band.low) {
            d = DecideLine(setup, k);
        }
        const int32_t line = reversed ? n - 1 - k : k;
        TableLine& entry = table[line];
        switch (d.zone) {
            case Zone::kFlat: entry = {rolled, 0, line}; break;
            case Zone::kUncovered: entry = {frame.revealed, 0, line}; break;
            case Zone::kBack:
            case Zone::kFront:
                entry = {rolled, d.darken, reversed ? n - 1 - d.sourceLine : d.sourceLine};
                break;
        }
    }
    return frame;
}

}  // namespace quadroll
