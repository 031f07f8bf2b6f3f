#include "render/four_piece.h"

#include <cstddef>
#include <cstring>

#include "render/column_plan.h"
#include "render/phase.h"
#include "render/pixel_rows.h"
#include "render/roll_line.h"
#include "render/roll_piece.h"
#include "render/row_runs.h"
#include "render/row_source.h"

namespace quadroll {

namespace {

constexpr double kColumnRadius = 0.305;
constexpr double kRowRadius = 0.405;

// How many rows ahead the pieces of a quarter row are fetched (see
// row_runs.h); each measured best for its style.
constexpr int32_t kRowRollAhead = 2;
constexpr int32_t kColumnRollAhead = 1;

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

// The frame is composed row by row, each output byte written once, with
// the result of drawing it in steps: the rolled picture everywhere, the
// finished quarters from the revealed picture over it, the moving quarter
// last. A row outside the moving quarter comes whole from one picture; a
// row of the quarter is the part left of it, the quarter's runs and the
// part right of it. Only one of the two side parts is ever non-empty.
struct Layout {
    const uint8_t* rolled;
    const uint8_t* revealed;
    uint8_t* out;
    ptrdiff_t stride;
    int32_t width, height, halfH;
    int32_t phase;
    int32_t qCol, qRow, qW, qH;  // the moving quarter
    const KernelSet* kernels;    // taken once for the frame

    bool InQuarter(int32_t row) const { return row >= qRow && row < qRow + qH; }

    // Rows beside the quarter: the rolled picture while the lower half
    // rolls, the revealed one (its row copy) once the upper half does.
    const uint8_t* OtherRows() const { return phase <= 2 ? rolled : revealed; }

    // Left of the quarter (phases 2 and 3): Q1's copy in phase 2; in phase 3
    // the rolled picture, except on the middle row of an odd height, which
    // the row copy has set before Q3 draws over part of it.
    const uint8_t* LeftOf(int32_t row) const {
        if (phase == 2) return revealed;
        return row >= halfH ? revealed : rolled;
    }

    // Right of the quarter (phases 1 and 4).
    const uint8_t* RightOf() const { return phase == 1 ? rolled : revealed; }

    int32_t RightCol() const { return qCol + qW; }

    ptrdiff_t RowOffset(int32_t row) const { return ptrdiff_t{row} * stride; }

    void CopyRow(const uint8_t* picture, int32_t row) const {
        const ptrdiff_t o = RowOffset(row);
        std::memcpy(out + o, picture + o, static_cast<size_t>(width) * 3);
    }
};

void AddLeft(const Layout& f, int32_t row, RowPlan* plan) {
    plan->AddBlock(f.LeftOf(row) + f.RowOffset(row), 0, f.qCol, 0);
}

void AddRight(const Layout& f, int32_t row, RowPlan* plan) {
    plan->AddBlock(f.RightOf() + f.RowOffset(row) + ptrdiff_t{3} * f.RightCol(), 3 * f.RightCol(),
                   f.width - f.RightCol(), 0);
}

// Rows of the quarter are rows of the pieces: each row line comes whole
// from one source row, joined to the side parts where they continue it.
void DrawRowRoll(const Layout& f, const RollSetup& setup, bool reversed) {
    const ptrdiff_t qOrigin = f.RowOffset(f.qRow) + ptrdiff_t{f.qCol} * 3;
    const uint8_t* rolledQ = f.rolled + qOrigin;
    const uint8_t* revealedQ = f.revealed + qOrigin;
    const int32_t stride = static_cast<int32_t>(f.stride);
    // Each line is decided once, kRowRollAhead lines before it is drawn, so
    // that its pieces can be fetched meanwhile.
    RowSource ahead[kRowRollAhead + 1];
    for (int32_t line = 0; line < kRowRollAhead && line < f.qH; ++line) {
        ahead[line] = RowSourceOf(setup, reversed, rolledQ, revealedQ, stride, line);
    }
    RowPlan plan(*f.kernels);
    for (int32_t row = 0; row < f.height; ++row) {
        if (!f.InQuarter(row)) {
            f.CopyRow(f.OtherRows(), row);
            continue;
        }
        const int32_t line = row - f.qRow;
        const int32_t next = line + kRowRollAhead;
        if (next < f.qH) {
            const RowSource src = RowSourceOf(setup, reversed, rolledQ, revealedQ, stride, next);
            ahead[next % (kRowRollAhead + 1)] = src;
            const ptrdiff_t o = f.RowOffset(row + kRowRollAhead);
            if (f.qCol > 0) FetchAhead(f.LeftOf(row + kRowRollAhead) + o, ptrdiff_t{3} * f.qCol);
            FetchAhead(src.source, ptrdiff_t{3} * f.qW);
            if (f.RightCol() < f.width) {
                FetchAhead(f.RightOf() + o + ptrdiff_t{3} * f.RightCol(), ptrdiff_t{3} * (f.width - f.RightCol()));
            }
        }
        const RowSource src = ahead[line % (kRowRollAhead + 1)];
        plan.Clear();
        AddLeft(f, row, &plan);
        plan.AddBlock(src.source, 3 * f.qCol, f.qW, src.darken);
        AddRight(f, row, &plan);
        DrawRuns(plan, f.out + f.RowOffset(row), 0);
    }
}

// Columns of the quarter: one plan of the quarter's columns serves all of
// its rows, so the frame is still written row after row in address order.
void DrawColumnRoll(const Layout& f, const RollSetup& setup, bool reversed, float percent, int32_t rollType) {
    const ptrdiff_t qOrigin = f.RowOffset(f.qRow) + ptrdiff_t{f.qCol} * 3;
    // The side part left of the quarter changes on the middle row in phase
    // 3, so there it stays out of the shared plan.
    const bool leftInPlan = f.phase != 3;
    RowPlan plan(*f.kernels);
    if (leftInPlan) AddLeft(f, f.qRow, &plan);
    const int32_t planned =
        PlanColumns(setup, reversed, f.rolled + qOrigin, f.revealed + qOrigin, 3 * f.qCol, 0, &plan);
    if (planned < f.qW) {
        // A quarter too wide for one plan: the sides by copies, the quarter
        // in strips of columns.
        for (int32_t row = 0; row < f.height; ++row) {
            if (!f.InQuarter(row)) {
                f.CopyRow(f.OtherRows(), row);
                continue;
            }
            const ptrdiff_t o = f.RowOffset(row);
            if (f.qCol > 0) std::memcpy(f.out + o, f.LeftOf(row) + o, static_cast<size_t>(f.qCol) * 3);
            const ptrdiff_t r = o + ptrdiff_t{3} * f.RightCol();
            if (f.RightCol() < f.width) {
                std::memcpy(f.out + r, f.RightOf() + r, static_cast<size_t>(f.width - f.RightCol()) * 3);
            }
        }
        RollPieceWith(*f.kernels, f.rolled, f.revealed, f.out, f.qW, f.qH, f.qCol, f.qRow, 3, 1, percent,
                      rollType, kColumnRadius, static_cast<int32_t>(f.stride));
        return;
    }
    AddRight(f, f.qRow, &plan);
    plan.FindShuffles();
    plan.FindMirrors();
    uint8_t* planRow = f.out + f.RowOffset(f.qRow);
    for (int32_t row = 0; row < f.height; ++row) {
        if (!f.InQuarter(row)) {
            f.CopyRow(f.OtherRows(), row);
            continue;
        }
        const ptrdiff_t o = f.RowOffset(row);
        const bool ahead = f.InQuarter(row + kColumnRollAhead);
        if (!leftInPlan && f.qCol > 0) {
            if (ahead) {
                FetchAhead(f.LeftOf(row + kColumnRollAhead) + f.RowOffset(row + kColumnRollAhead), ptrdiff_t{3} * f.qCol);
            }
            std::memcpy(f.out + o, f.LeftOf(row) + o, static_cast<size_t>(f.qCol) * 3);
        }
        DrawRuns(plan, planRow, f.RowOffset(row - f.qRow), ahead ? f.RowOffset(row - f.qRow + kColumnRollAhead) : 0);
    }
}

}  // namespace

void RenderFrame(const Frame& frame, float progress) {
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

    const bool reverse = frame.reverse;
    const float framePercent = FramePercent(progress, reverse);
    const uint8_t* rolled = reverse ? frame.toOrigin : frame.fromOrigin;
    const uint8_t* revealed = reverse ? frame.fromOrigin : frame.toOrigin;

    if (frame.style == RollStyle::kNone) {
        CopyRows(out, rolled, stride, height, rowBytes);
        return;
    }
    const bool horizontal = frame.style == RollStyle::kHorizontal;

    const int32_t phase = ChoosePhase(framePercent);
    if (phase == 0) {
        CopyRows(out, rolled, stride, height, rowBytes);
        return;
    }

    const PieceCall piece = PieceFor(horizontal, phase, halfW, halfH);
    const Layout layout{rolled, revealed, out, stride, width, height, halfH, phase,
                        piece.pieceColumn, piece.pieceRow, halfWUp, halfHUp, &ActiveKernelSet()};
    const float percent = PhasePercent(framePercent, phase);
    if (horizontal) {
        const RollSetup setup = MakeRollSetup(halfWUp, percent, kColumnRadius);
        DrawColumnRoll(layout, setup, piece.rollType == 2, percent, piece.rollType);
    } else {
        const RollSetup setup = MakeRollSetup(halfHUp, percent, kRowRadius);
        DrawRowRoll(layout, setup, piece.rollType == 3);
    }
}

}  // namespace quadroll
