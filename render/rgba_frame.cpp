/*
 * Turns a rectangle of 4-byte pictures into the Frame that RenderFrame draws. Row mirroring is
 * done here by walking the rows backwards, while column mirroring is passed on as a flag.
 */
#include "render/rgba_frame.h"

#include "render/four_piece.h"

namespace quadroll {

void RenderRgbaFrame(const RgbaFrame& frame, float progress, Mirror mirror, bool keepAlpha) {
    if (frame.rectWidth <= 0 || frame.rectHeight <= 0) return;
    // Mirrored rows: buffer row 0 of the rectangle is its last row.
    const bool rows = MirrorsRows(mirror);
    const ptrdiff_t firstRow = rows ? ptrdiff_t{frame.rectY} + frame.rectHeight - 1 : frame.rectY;
    // One offset serves all three pictures, so they must share row step and layout. With rectY 10
    // and rectHeight 5, mirrored rows start at 14 and step back to 10.
    const ptrdiff_t origin = firstRow * frame.rowStep + ptrdiff_t{frame.rectX} * 4;
    Frame f;
    f.outOrigin = frame.out + origin;
    f.fromOrigin = frame.from + origin;
    f.toOrigin = frame.to + origin;
    f.stride = rows ? -frame.rowStep : frame.rowStep;
    f.rectWidth = frame.rectWidth;
    f.rectHeight = frame.rectHeight;
    f.style = frame.style;
    f.reverse = frame.reverse;
    f.pixelBytes = 4;
    f.keepAlpha = keepAlpha;
    f.mirrorColumns = MirrorsColumns(mirror);
    RenderFrame(f, progress);
}

void RenderRgbaFrame(const RgbaFrame& frame, float progress) { RenderRgbaFrame(frame, progress, Mirror::kNone, false); }

void RenderRgbaFrameKeepingAlpha(const RgbaFrame& frame, float progress) {
    RenderRgbaFrame(frame, progress, Mirror::kNone, true);
}

RgbaFrame TopDownRgbaFrame(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t width, int32_t height,
                           RollStyle style, bool reverse) {
    const ptrdiff_t step = ptrdiff_t{width} * 4;
    // Row 0 is the last row in memory: 4 x 3 pixels give step 16 and last 32, so rows lie at 32,
    // 16, 0.
    const ptrdiff_t last = height > 0 ? ptrdiff_t{height - 1} * step : 0;
    return RgbaFrame{out + last, from + last, to + last, -step, 0, 0, width, height, style, reverse};
}

}  // namespace quadroll
