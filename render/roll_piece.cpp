#include "render/roll_piece.h"

#include <cstddef>

#include "render/pixel_rows.h"
#include "render/roll_line.h"

namespace quadroll {

namespace {

// Column pieces are planned a block of columns at a time so that the plan
// lives on the stack and the piece is still walked row by row.
constexpr int32_t kColumnBlock = 256;

struct LineSource {
    const uint8_t* picture;  // piece origin of A or B
    int32_t line;            // buffer line in that picture
    uint8_t darken;
};

LineSource SourceOf(const LinePlan& plan, const uint8_t* rolled, const uint8_t* revealed, bool reversed,
                    int32_t n) {
    const int32_t line = reversed ? n - 1 - plan.source : plan.source;
    const uint8_t* picture = plan.zone == Zone::kUncovered ? revealed : rolled;
    return LineSource{picture, line, plan.darken};
}

}  // namespace

int32_t RollPiece(const uint8_t* rolledPicture, const uint8_t* revealedPicture, uint8_t* outPicture,
                  int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn, int32_t pieceRow,
                  int32_t bytesPerPixel, int32_t pictureOnBack, float percent, int32_t rollType,
                  double radiusFactor, int32_t stride) {
    (void)pictureOnBack;  // the back always shows the rolled picture
    if (rollType < 1 || rollType > 4) return 1;
    if (bytesPerPixel != 3) return 1;

    const bool columns = rollType <= 2;
    const bool reversed = rollType == 2 || rollType == 3;
    const int32_t n = columns ? pieceWidth : pieceHeight;
    const int32_t m = columns ? pieceHeight : pieceWidth;
    if (n <= 0 || m <= 0) return 1;

    const ptrdiff_t rowStep = stride;
    const ptrdiff_t offset = ptrdiff_t{pieceRow} * rowStep + ptrdiff_t{pieceColumn} * 3;
    const uint8_t* rolled = rolledPicture + offset;
    const uint8_t* revealed = revealedPicture + offset;
    uint8_t* out = outPicture + offset;
    const RollSetup setup = MakeRollSetup(n, percent, radiusFactor);

    if (!columns) {
        const ptrdiff_t rowBytes = ptrdiff_t{m} * 3;
        for (int32_t k = 0; k < n; ++k) {
            const LineSource src = SourceOf(PlanLine(setup, k), rolled, revealed, reversed, n);
            const int32_t row = reversed ? n - 1 - k : k;
            DarkenBytes(out + row * rowStep, src.picture + src.line * rowStep, rowBytes, src.darken);
        }
        return 1;
    }

    LineSource plan[kColumnBlock];
    for (int32_t first = 0; first < n; first += kColumnBlock) {
        const int32_t count = n - first < kColumnBlock ? n - first : kColumnBlock;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t column = first + i;
            const int32_t k = reversed ? n - 1 - column : column;
            plan[i] = SourceOf(PlanLine(setup, k), rolled, revealed, reversed, n);
        }
        for (int32_t row = 0; row < m; ++row) {
            uint8_t* dst = out + row * rowStep + ptrdiff_t{first} * 3;
            for (int32_t i = 0; i < count; ++i) {
                const LineSource& src = plan[i];
                DarkenBytes(dst + ptrdiff_t{i} * 3, src.picture + row * rowStep + ptrdiff_t{src.line} * 3,
                            3, src.darken);
            }
        }
    }
    return 1;
}

}  // namespace quadroll
