#include "render/rgba_frame.h"

#include "render/four_piece.h"

namespace quadroll {

namespace {

void Render(const RgbaFrame& frame, float progress, bool keepAlpha) {
    if (frame.rectWidth <= 0 || frame.rectHeight <= 0) return;
    const ptrdiff_t origin = ptrdiff_t{frame.rectY} * frame.rowStep + ptrdiff_t{frame.rectX} * 4;
    Frame f;
    f.outOrigin = frame.out + origin;
    f.fromOrigin = frame.from + origin;
    f.toOrigin = frame.to + origin;
    f.stride = frame.rowStep;
    f.rectWidth = frame.rectWidth;
    f.rectHeight = frame.rectHeight;
    f.style = frame.style;
    f.reverse = frame.reverse;
    f.pixelBytes = 4;
    f.keepAlpha = keepAlpha;
    RenderFrame(f, progress);
}

}  // namespace

void RenderRgbaFrame(const RgbaFrame& frame, float progress) { Render(frame, progress, false); }

void RenderRgbaFrameKeepingAlpha(const RgbaFrame& frame, float progress) { Render(frame, progress, true); }

RgbaFrame TopDownRgbaFrame(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t width, int32_t height,
                           RollStyle style, bool reverse) {
    const ptrdiff_t step = ptrdiff_t{width} * 4;
    const ptrdiff_t last = height > 0 ? ptrdiff_t{height - 1} * step : 0;
    return RgbaFrame{out + last, from + last, to + last, -step, 0, 0, width, height, style, reverse};
}

}  // namespace quadroll
