#include "render/four_piece.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/column_plan.h"
#include "render/cache_probe.h"
#include "render/moving_quarter.h"
#include "render/phase.h"
#include "render/pixel_rows.h"
#include "render/roll_line.h"
#include "render/roll_piece.h"
#include "render/row_runs.h"
#include "render/row_source.h"
#include "render/row_writer.h"
#include "render/stream_bytes.h"

namespace quadroll {

namespace {

// How many rows ahead the pieces of a quarter row are fetched (see
// row_runs.h); each measured best for its style.
constexpr int32_t kRowRollAhead = 2;
constexpr int32_t kColumnRollAhead = 1;

// Rows [first, end) that come whole from one picture at their own place,
// gathered in drawing order (up or down) into one copy.
struct WholeRows {
    const uint8_t* from = nullptr;
    int32_t first = 0, end = 0;

    // Whether `row` of `picture` continues the rows in drawing order; if so
    // it joins them.
    bool Extend(const uint8_t* picture, int32_t row, bool down) {
        if (picture != from) return false;
        if (!down && row == end) {
            end = row + 1;
            return true;
        }
        if (down && row == first - 1) {
            first = row;
            return true;
        }
        return false;
    }

    // The same for rows that follow in drawing order; empty ones join
    // anything.
    bool Join(const WholeRows& next, bool down) {
        if (next.end <= next.first) return true;
        if (end <= first) {
            *this = next;
            return true;
        }
        if (next.from != from || (down ? next.end != first : next.first != end)) return false;
        if (down) {
            first = next.first;
        } else {
            end = next.end;
        }
        return true;
    }
};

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
    int32_t qCol, qRow, qW, qH;  // the moving quarter, in the output's columns
    const PixelKernels* kernels; // taken once for the frame
    int32_t size;                // bytes per pixel
    // A frame large against the cache streams its output
    // (render/row_writer.h) and fetches all of the band's source bytes
    // ahead, not only their first kAheadBytes.
    bool stream;
    // Columns mirrored (Frame::mirrorColumns): what lies left of the
    // quarter in the roll's own frame lies right of it here.
    bool mirrored;

    bool InQuarter(int32_t row) const { return row >= qRow && row < qRow + qH; }

    // Rows beside the quarter: the rolled picture while the lower half
    // rolls, the revealed one (its row copy) once the upper half does.
    const uint8_t* OtherRows() const { return phase <= 2 ? rolled : revealed; }

    // The roll's own left of the quarter (phases 2 and 3): Q1's copy in
    // phase 2; in phase 3 the rolled picture, except on the middle row of an
    // odd height, which the row copy has set before Q3 draws over part of it.
    const uint8_t* BeforeQuarter(int32_t row) const {
        if (phase == 2) return revealed;
        return row >= halfH ? revealed : rolled;
    }

    // The roll's own right of the quarter (phases 1 and 4).
    const uint8_t* AfterQuarter() const { return phase == 1 ? rolled : revealed; }

    // The pictures left and right of the quarter in the output.
    const uint8_t* LeftOf(int32_t row) const { return mirrored ? AfterQuarter() : BeforeQuarter(row); }
    const uint8_t* RightOf(int32_t row) const { return mirrored ? BeforeQuarter(row) : AfterQuarter(); }

    // Whether that side's picture changes from row to row: the roll's own
    // left in phase 3.
    bool LeftVaries() const { return phase == 3 && !mirrored; }
    bool RightVaries() const { return phase == 3 && mirrored; }

    int32_t RightCol() const { return qCol + qW; }

    ptrdiff_t RowOffset(int32_t row) const { return ptrdiff_t{row} * stride; }

    ptrdiff_t Bytes(int32_t pixels) const { return ptrdiff_t{pixels} * size; }

    // Rows are drawn in address order: a frame whose buffer row 0 is its
    // last row in memory (a negative stride) from its last buffer row down.
    bool Descending() const { return stride < 0; }

    // The rows beside the quarter that come before it in drawing order, and
    // those after it, from the picture that shows there.
    WholeRows RowsBefore() const {
        return Descending() ? WholeRows{OtherRows(), qRow + qH, height} : WholeRows{OtherRows(), 0, qRow};
    }
    WholeRows RowsAfter() const {
        return Descending() ? WholeRows{OtherRows(), 0, qRow} : WholeRows{OtherRows(), qRow + qH, height};
    }

    void CopyRows(const WholeRows& rows) const {
        if (rows.from != nullptr) CopyRows(rows.from, rows.first, rows.end);
    }

    // Rows [first, end) whole from one picture; rows without padding
    // between them as one stretch (render/pixel_rows.h).
    void CopyRows(const uint8_t* picture, int32_t first, int32_t end) const {
        if (end <= first) return;
        const ptrdiff_t o = RowOffset(first);
        if (stream) {
            StreamRows(*kernels, out + o, picture + o, stride, end - first, Bytes(width));
        } else {
            quadroll::CopyRows(*kernels, out + o, picture + o, stride, end - first, Bytes(width));
        }
    }
};

void AddLeft(const Layout& f, int32_t row, RowPlan* plan) {
    plan->AddBlock(f.LeftOf(row) + f.RowOffset(row), 0, f.qCol, 0);
}

void AddRight(const Layout& f, int32_t row, RowPlan* plan) {
    plan->AddBlock(f.RightOf(row) + f.RowOffset(row) + f.Bytes(f.RightCol()), f.size * f.RightCol(),
                   f.width - f.RightCol(), 0);
}

// A row of the row roll's quarter as its blocks, the ones that continue
// each other joined (as RowWriter joins them): at most three.
struct RowBlocks {
    struct Block {
        ptrdiff_t at;  // from the row's start
        const uint8_t* source;
        ptrdiff_t bytes;
        uint8_t darken;
    };
    Block blocks[3];
    int32_t count = 0;

    void Add(ptrdiff_t at, const uint8_t* source, ptrdiff_t bytes, uint8_t darken) {
        if (bytes <= 0) return;
        Block* last = count > 0 ? &blocks[count - 1] : nullptr;
        if (last != nullptr && last->at + last->bytes == at && last->source + last->bytes == source &&
            last->darken == darken) {
            last->bytes += bytes;
            return;
        }
        blocks[count++] = {at, source, bytes, darken};
    }

    // Whether `other` is this row's blocks shifted by `offset` bytes, so
    // that the two rows can be drawn by a pair kernel.
    bool PairsWith(const RowBlocks& other, ptrdiff_t offset) const {
        if (other.count != count) return false;
        for (int32_t k = 0; k < count; ++k) {
            const Block &a = blocks[k], &b = other.blocks[k];
            if (b.at != a.at || b.bytes != a.bytes || b.darken != a.darken || b.source != a.source + offset) {
                return false;
            }
        }
        return true;
    }
};

// Rows of the quarter are rows of the pieces: each row line comes whole
// from one source row, joined to the side parts where they continue it.
void DrawRowRoll(const Layout& f, const RollSetup& setup, bool reversed) {
    const ptrdiff_t qOrigin = f.RowOffset(f.qRow) + f.Bytes(f.qCol);
    const uint8_t* rolledQ = f.rolled + qOrigin;
    const uint8_t* revealedQ = f.revealed + qOrigin;
    // The quarter's rows in drawing order: line i is buffer row RowAt(i).
    const bool down = f.Descending();
    auto rowAt = [&](int32_t i) { return down ? f.qRow + f.qH - 1 - i : f.qRow + i; };
    // Each line is decided once, kRowRollAhead lines before it is drawn, so
    // that its pieces can be fetched meanwhile.
    RowSources sources(setup, reversed, rolledQ, revealedQ, f.stride, down);
    RowSource ahead[kRowRollAhead + 1];
    for (int32_t i = 0; i < kRowRollAhead && i < f.qH; ++i) ahead[i] = sources.Of(rowAt(i) - f.qRow);
    const ptrdiff_t rightByte = f.Bytes(f.RightCol());
    const ptrdiff_t leftBytes = f.Bytes(f.qCol), quarterBytes = f.Bytes(f.qW);
    const ptrdiff_t rightBytes = f.Bytes(f.width) - rightByte;
    // Rows that come whole from one picture at their own place, the quarter
    // row's three pieces included, are put together and copied as one
    // stretch of rows (Layout::CopyRows) once a row breaks it. Not in a
    // streaming frame: there the quarter's rows measured 0.01-0.02 better
    // streamed piece by piece with their fetching ahead.
    WholeRows whole = f.RowsBefore();
    // A set that cannot fetch ahead draws two rows of the quarter at a
    // time where neither is whole and their blocks are the same shape, so
    // that two rows' reads of each piece are in flight together.
    const bool pairs = !f.stream && f.kernels->darkenPair != nullptr;
    auto blocksOf = [&](int32_t row, const RowSource& src) {
        const ptrdiff_t o = f.RowOffset(row);
        RowBlocks b;
        b.Add(0, f.LeftOf(row) + o, leftBytes, 0);
        b.Add(leftBytes, src.source, quarterBytes, src.darken);
        b.Add(rightByte, f.RightOf(row) + o + rightByte, rightBytes, 0);
        return b;
    };
    for (int32_t i = 0; i < f.qH; ++i) {
        const int32_t row = rowAt(i);
        const int32_t next = i + kRowRollAhead;
        // The bytes the row kRowRollAhead on reads at the same places, to
        // be fetched while this one is copied.
        const uint8_t *leftAhead = nullptr, *quarterAhead = nullptr, *rightAhead = nullptr;
        if (next < f.qH) {
            const int32_t later = rowAt(next);
            const RowSource src = sources.Of(later - f.qRow);
            ahead[next % (kRowRollAhead + 1)] = src;
            const ptrdiff_t o = f.RowOffset(later);
            leftAhead = f.LeftOf(later) + o;
            quarterAhead = src.source;
            rightAhead = f.RightOf(later) + o + rightByte;
        }
        const RowSource src = ahead[i % (kRowRollAhead + 1)];
        const ptrdiff_t o = f.RowOffset(row);
        const uint8_t* wholeFrom = nullptr;
        for (const uint8_t* picture : {f.rolled, f.revealed}) {
            if (!f.stream && src.darken == 0 && src.source == picture + o + leftBytes &&
                (leftBytes == 0 || f.LeftOf(row) == picture) && (rightBytes == 0 || f.RightOf(row) == picture)) {
                wholeFrom = picture;
            }
        }
        if (wholeFrom != nullptr && whole.Extend(wholeFrom, row, down)) continue;
        f.CopyRows(whole);
        whole = wholeFrom != nullptr ? WholeRows{wholeFrom, row, row + 1} : WholeRows{};
        if (wholeFrom != nullptr) continue;
        if (pairs) {
            const RowBlocks first = blocksOf(row, src);
            // The next row's source is in the ring already; a row drawn
            // here fills the ring for the row it skips.
            if (i + 1 < f.qH) {
                const int32_t row2 = rowAt(i + 1);
                const ptrdiff_t offset = f.RowOffset(row2) - o;
                const RowBlocks second = blocksOf(row2, ahead[(i + 1) % (kRowRollAhead + 1)]);
                if (first.PairsWith(second, offset)) {
                    for (int32_t k = 0; k < first.count; ++k) {
                        const RowBlocks::Block& b = first.blocks[k];
                        f.kernels->darkenPair(f.out + o + b.at, b.source, b.bytes, b.darken, offset);
                    }
                    if (i + 1 + kRowRollAhead < f.qH) {
                        const int32_t next2 = i + 1 + kRowRollAhead;
                        ahead[next2 % (kRowRollAhead + 1)] = sources.Of(rowAt(next2) - f.qRow);
                    }
                    ++i;
                    continue;
                }
            }
            for (int32_t k = 0; k < first.count; ++k) {
                const RowBlocks::Block& b = first.blocks[k];
                DarkenBytes(*f.kernels, f.out + o + b.at, b.source, b.bytes, b.darken);
            }
            continue;
        }
        if (f.stream) {
            // Two pieces a row: sharing one line between them through a
            // writer's buffer measured slower than two partial stores.
            f.kernels->stream(f.out + o, f.LeftOf(row) + o, leftBytes, 0, leftAhead);
            f.kernels->stream(f.out + o + leftBytes, src.source, quarterBytes, src.darken, quarterAhead);
            f.kernels->stream(f.out + o + rightByte, f.RightOf(row) + o + rightByte, rightBytes, 0, rightAhead);
            continue;
        }
        RowWriter writer(*f.kernels, false);
        writer.Copy(f.out + o, f.LeftOf(row) + o, leftBytes, 0, leftAhead);
        writer.Copy(f.out + o + leftBytes, src.source, quarterBytes, src.darken, quarterAhead);
        writer.Copy(f.out + o + rightByte, f.RightOf(row) + o + rightByte, rightBytes, 0, rightAhead);
        writer.Finish();
    }
    const WholeRows after = f.RowsAfter();
    if (!whole.Join(after, down)) {
        f.CopyRows(whole);
        whole = after;
    }
    f.CopyRows(whole);
}

// Columns of the quarter: one plan of the quarter's columns serves all of
// its rows, so the frame is still written row after row in address order.
void DrawColumnRoll(const Layout& f, const RollSetup& setup, bool reversed, float percent, int32_t rollType) {
    const ptrdiff_t qOrigin = f.RowOffset(f.qRow) + f.Bytes(f.qCol);
    // A side part that changes on the middle row (phase 3) stays out of the
    // shared plan.
    const bool leftInPlan = !f.LeftVaries(), rightInPlan = !f.RightVaries();
    RowPlan plan(*f.kernels);
    if (leftInPlan) AddLeft(f, f.qRow, &plan);
    const int32_t planned =
        PlanColumns(setup, reversed, f.rolled + qOrigin, f.revealed + qOrigin, f.size * f.qCol, 0, &plan);
    if (planned < f.qW) {
        // A quarter too wide for one plan: the sides by copies, the quarter
        // in strips of columns.
        for (int32_t row = 0; row < f.height; ++row) {
            if (!f.InQuarter(row)) {
                f.CopyRows(f.OtherRows(), row, row + 1);
                continue;
            }
            const ptrdiff_t o = f.RowOffset(row);
            DarkenBytes(*f.kernels, f.out + o, f.LeftOf(row) + o, f.Bytes(f.qCol), 0);
            const ptrdiff_t r = o + f.Bytes(f.RightCol());
            DarkenBytes(*f.kernels, f.out + r, f.RightOf(row) + r, f.Bytes(f.width - f.RightCol()), 0);
        }
        DrawRollingPiece(*f.kernels, f.rolled, f.revealed, f.out, f.qW, f.qH, f.qCol, f.qRow, percent, rollType,
                         kColumnRadius, f.stride);
        return;
    }
    if (rightInPlan) AddRight(f, f.qRow, &plan);
    plan.FindShuffles();
    plan.FindMirrors();
    uint8_t* planRow = f.out + f.RowOffset(f.qRow);
    f.CopyRows(f.RowsBefore());
    // A frame that does not stream, with the whole row in the plan, needs
    // no writer.
    const bool direct = !f.stream && leftInPlan && rightInPlan;
    // The quarter's rows in drawing order, kColumnRollAhead rows ahead
    // fetched meanwhile.
    const int32_t step = f.Descending() ? -1 : 1;
    const int32_t first = f.Descending() ? f.qRow + f.qH - 1 : f.qRow;
    // A set that cannot fetch ahead draws the rows two at a time instead,
    // so that two rows' reads of each piece are in flight together.
    const bool pairs = direct && f.kernels->darkenPair != nullptr;
    for (int32_t i = 0, row = first; i < f.qH; ++i, row += step) {
        if (pairs && i + 1 < f.qH) {
            DrawRunPairs(plan, planRow, f.RowOffset(row - f.qRow), f.RowOffset(step));
            ++i;
            row += step;
            continue;
        }
        const int32_t later = row + step * kColumnRollAhead;
        const bool ahead = f.InQuarter(later);
        const ptrdiff_t aheadOffset = ahead ? f.RowOffset(step * kColumnRollAhead) : 0;
        if (direct) {
            DrawRuns(plan, planRow, f.RowOffset(row - f.qRow), aheadOffset);
            continue;
        }
        const ptrdiff_t o = f.RowOffset(row);
        RowWriter writer(*f.kernels, f.stream);
        if (!leftInPlan && f.qCol > 0) {
            writer.Copy(f.out + o, f.LeftOf(row) + o, f.Bytes(f.qCol), 0,
                        ahead ? f.LeftOf(later) + f.RowOffset(later) : nullptr);
        }
        DrawRuns(plan, writer, planRow, f.RowOffset(row - f.qRow), aheadOffset);
        if (!rightInPlan && f.RightCol() < f.width) {
            const ptrdiff_t r = o + f.Bytes(f.RightCol());
            writer.Copy(f.out + r, f.RightOf(row) + r, f.Bytes(f.width - f.RightCol()), 0,
                        ahead ? f.RightOf(later) + f.RowOffset(later) + f.Bytes(f.RightCol()) : nullptr);
        }
        writer.Finish();
    }
    f.CopyRows(f.RowsAfter());
}

}  // namespace

void RenderFrame(const Frame& frame, float progress) {
    const int32_t width = frame.rectWidth;
    const int32_t height = frame.rectHeight;
    // An empty rectangle writes nothing on any path.
    if (width <= 0 || height <= 0) return;

    const ptrdiff_t stride = frame.stride;
    const int32_t size = frame.pixelBytes;
    const ptrdiff_t rowBytes = ptrdiff_t{width} * size;
    uint8_t* out = frame.outOrigin;

    const PixelKernels kernels = KernelsFor(ActiveKernelSet(), size, frame.keepAlpha);
    // A 4-byte frame streams only where its pixels start on 4-byte
    // boundaries: a streaming row is cut at line boundaries
    // (render/row_writer.h), which then fall between pixels.
    const bool aligned = size == 3 || ((reinterpret_cast<uintptr_t>(out) | static_cast<uintptr_t>(stride)) & 3) == 0;
    LineProbe probed;
    const bool stream = kernels.stream != nullptr && aligned &&
                        StreamOutput(&probed, out, stride, rowBytes, height);
    auto endStream = [&] {
        kernels.streamFence();
#if defined(QUADROLL_X86_KERNELS)
        TouchLines_SSE2(probed);
#endif
    };
    // A frame that is one picture whole.
    auto copyAll = [&](const uint8_t* picture) {
        if (!stream) {
            CopyRows(kernels, out, picture, stride, height, rowBytes);
            return;
        }
        StreamRows(kernels, out, picture, stride, height, rowBytes);
        endStream();
    };

    const uint32_t bits = FloatBits(progress);
    if ((bits & 0x7FFFFFFFu) == 0) {
        copyAll(frame.fromOrigin);
        return;
    }
    if (bits == 0x3F800000u) {
        copyAll(frame.toOrigin);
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
        copyAll(rolled);
        return;
    }
    const bool horizontal = frame.style == RollStyle::kHorizontal;

    const int32_t phase = ChoosePhase(framePercent);
    if (phase == 0) {
        copyAll(rolled);
        return;
    }

    const PieceCall piece = PieceFor(horizontal, phase, halfW, halfH);
    // Mirrored columns: the quarter at the mirror of its place, and a column
    // piece drawn as the mirror of itself, which is the piece of the other
    // column roll type (a type 1 line k lies at column k, a type 2 one at
    // n - 1 - k, its source alike). Blocks, gathers and back-side runs then
    // keep their kernels and their forward order.
    const bool mirrored = frame.mirrorColumns;
    const int32_t qCol = mirrored ? width - piece.pieceColumn - halfWUp : piece.pieceColumn;
    const Layout layout{rolled, revealed, out, stride, width, height, halfH, phase,
                        qCol, piece.pieceRow, halfWUp, halfHUp, &kernels,
                        size, stream, mirrored};
    const float percent = PhasePercent(framePercent, phase);
    if (horizontal) {
        const RollSetup setup = MakeRollSetup(halfWUp, percent, kColumnRadius);
        const int32_t rollType = mirrored ? 3 - piece.rollType : piece.rollType;
        DrawColumnRoll(layout, setup, rollType == 2, percent, rollType);
    } else {
        const RollSetup setup = MakeRollSetup(halfHUp, percent, kRowRadius);
        DrawRowRoll(layout, setup, piece.rollType == 3);
    }
    if (stream) endStream();
}

}  // namespace quadroll
