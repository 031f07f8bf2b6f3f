/*
 * Turns one piece of a roll into drawn lines, each taken from the rolled or the revealed picture.
 * The public entry points filter the arguments and pick the kernels, then everything meets in one
 * drawing routine. Row rolls draw each output row straight from one source row. Column rolls first
 * build a plan of runs and then replay it on every row.
 */
#include "render/roll_piece.h"

#include <cstddef>

#include "render/column_plan.h"
#include "render/roll_line.h"
#include "render/row_runs.h"
#include "render/row_source.h"

namespace quadroll {

int32_t RollPiece(const uint8_t* rolledPicture, const uint8_t* revealedPicture, uint8_t* outPicture,
                  int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn, int32_t pieceRow,
                  int32_t bytesPerPixel, int32_t pictureOnBack, float percent, int32_t rollType,
                  double radiusFactor, int32_t stride) {
    return RollPieceWith(ActiveKernelSet(), rolledPicture, revealedPicture, outPicture, pieceWidth, pieceHeight,
                         pieceColumn, pieceRow, bytesPerPixel, pictureOnBack, percent, rollType, radiusFactor,
                         stride);
}

int32_t RollPieceWith(const KernelSet& kernels, const uint8_t* rolledPicture, const uint8_t* revealedPicture,
                      uint8_t* outPicture, int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn,
                      int32_t pieceRow, int32_t bytesPerPixel, int32_t pictureOnBack, float percent,
                      int32_t rollType, double radiusFactor, int32_t stride) {
    (void)pictureOnBack;  // the back always shows the rolled picture
    if (rollType < 1 || rollType > 4) return 1;
    if (bytesPerPixel != 3) return 1;
    DrawRollingPiece(KernelsFor(kernels, 3), rolledPicture, revealedPicture, outPicture, pieceWidth, pieceHeight,
                     pieceColumn, pieceRow, percent, rollType, radiusFactor, stride);
    return 1;
}

void DrawRollingPiece(const PixelKernels& kernels, const uint8_t* rolledPicture, const uint8_t* revealedPicture,
                      uint8_t* outPicture, int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn,
                      int32_t pieceRow, float percent, int32_t rollType, double radiusFactor, ptrdiff_t rowStep) {
    const bool columns = rollType <= 2;
    const bool reversed = rollType == 2 || rollType == 3;
    const int32_t n = columns ? pieceWidth : pieceHeight;
    const int32_t m = columns ? pieceHeight : pieceWidth;
    if (n <= 0 || m <= 0) return;

    const int32_t size = kernels.pixelBytes;
    // Widened before multiplying, so large pictures do not overflow 32 bits. With rowStep 3000 and
    // 3-byte pixels, row 10 and column 5 give 30015.
    const ptrdiff_t offset = ptrdiff_t{pieceRow} * rowStep + ptrdiff_t{pieceColumn} * size;
    const uint8_t* rolled = rolledPicture + offset;
    const uint8_t* revealed = revealedPicture + offset;
    uint8_t* out = outPicture + offset;
    const RollSetup setup = MakeRollSetup(n, percent, radiusFactor);

    if (!columns) {
        const ptrdiff_t rowBytes = ptrdiff_t{m} * size;
        RowSources sources(setup, reversed, rolled, revealed, rowStep);
        for (int32_t row = 0; row < n; ++row) {
            const RowSource src = sources.Of(row);
            // A whole row has one source row and one darkening, so no plan of runs is needed here.
            DarkenBytes(kernels, out + row * rowStep, src.source, rowBytes, src.darken);
        }
        return;
    }

    // The piece is walked row by row with one plan of its columns; only a
    // piece too wide for one plan is drawn in strips of columns.
    RowPlan plan(kernels);
    // There is no increment: PlanColumns returns the first column it did not plan, and the loop
    // ends only because that moves forward.
    for (int32_t first = 0; first < n;) {
        plan.Clear();
        first = PlanColumns(setup, reversed, rolled, revealed, 0, first, &plan);
        // Shuffles are cut before mirrors, since FindMirrors takes only the gathers left over.
        plan.FindShuffles();
        plan.FindMirrors();
        for (int32_t row = 0; row < m; ++row) DrawRuns(plan, out, row * rowStep);
    }
}

}  // namespace quadroll
