#include "render/row_runs.h"

#include <cstring>

#include "render/pixel_rows.h"
#include "render/saturating_subtract.h"

namespace quadroll {

bool RowPlan::AddBlock(const uint8_t* source, int32_t outByte, int32_t pixels, uint8_t darken) {
    if (pixels <= 0) return true;
    if (runCount > 0) {
        RowRun& last = runs[runCount - 1];
        const int32_t bytes = 3 * last.pixels;
        if (last.first < 0 && last.darken == darken && last.outByte + bytes == outByte &&
            last.source + bytes == source) {
            last.pixels += pixels;
            return true;
        }
    }
    if (runCount == kMaxRuns) return false;
    runs[runCount++] = RowRun{source, outByte, pixels, -1, 0, darken};
    return true;
}

bool RowPlan::AddGather(const uint8_t* spanSource, int32_t spanBytes, int32_t outByte, int32_t sourceByte,
                        uint8_t darken) {
    if (gatherCount == kMaxGather) return false;
    bool joined = false;
    if (runCount > 0) {
        RowRun& last = runs[runCount - 1];
        joined = last.first >= 0 && last.source == spanSource && last.outByte + 3 * last.pixels == outByte;
        if (joined) ++last.pixels;
    }
    if (!joined) {
        if (runCount == kMaxRuns) return false;
        runs[runCount++] = RowRun{spanSource, outByte, 1, gatherCount, spanBytes, 0};
    }
    gather[gatherCount++] = GatherPixel{sourceByte, uint32_t{darken} * 0x01010101u};
    return true;
}

namespace {

uint32_t LoadPixel(const uint8_t* span, int32_t sourceByte, int32_t spanBytes) {
    uint32_t v = 0;
    // Four bytes in one load where the fourth is still inside the span; the
    // fourth is never used.
    if (sourceByte + 4 <= spanBytes) {
        std::memcpy(&v, span + sourceByte, 4);
    } else {
        const uint8_t* p = span + sourceByte;
        v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    }
    return v;
}

void DrawGather(const RowRun& run, const GatherPixel* pixels, uint8_t* dst, const uint8_t* span) {
    const int32_t last = run.pixels - 1;
    for (int32_t i = 0; i < last; ++i) {
        const uint32_t v = SubtractSaturating4(LoadPixel(span, pixels[i].sourceByte, run.sourceBytes),
                                               pixels[i].amount4);
        // The fourth byte lands on the next pixel of this run, written next.
        std::memcpy(dst + 3 * i, &v, 4);
    }
    const uint32_t v =
        SubtractSaturating4(LoadPixel(span, pixels[last].sourceByte, run.sourceBytes), pixels[last].amount4);
    uint8_t* p = dst + 3 * last;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

}  // namespace

void DrawRuns(const RowPlan& plan, uint8_t* out, ptrdiff_t rowOffset) {
    uint8_t* row = out + rowOffset;
    for (int32_t r = 0; r < plan.runCount; ++r) {
        const RowRun& run = plan.runs[r];
        if (run.first < 0) {
            DarkenBytes(row + run.outByte, run.source + rowOffset, ptrdiff_t{run.pixels} * 3, run.darken);
        } else {
            DrawGather(run, plan.gather + run.first, row + run.outByte, run.source + rowOffset);
        }
    }
}

}  // namespace quadroll
