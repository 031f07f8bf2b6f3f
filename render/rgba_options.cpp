#include "render/rgba_options.h"

#include <cstddef>
#include <cstring>


namespace quadroll {

namespace {

uint8_t* RowOf(uint8_t* row0, ptrdiff_t step, int32_t rectX, int32_t row) {
    return row0 + ptrdiff_t{row} * step + ptrdiff_t{rectX} * 4;
}
const uint8_t* RowOf(const uint8_t* row0, ptrdiff_t step, int32_t rectX, int32_t row) {
    return row0 + ptrdiff_t{row} * step + ptrdiff_t{rectX} * 4;
}

void Grow(std::vector<uint8_t>& buffer, size_t bytes) {
    if (buffer.size() < bytes) buffer.resize(bytes);
}

// Scratch for one picture's rectangle rows laid out as the frame lays out
// its own (same row step), so one row step serves the scratch and the host's
// output alike: the rectangle's row r at the returned row + r x step, its
// pixels at columns rectX ...
uint8_t* ScratchRows(std::vector<uint8_t>& buffer, const RgbaFrame& f) {
    const size_t step = size_t(f.rowStep < 0 ? -f.rowStep : f.rowStep);
    Grow(buffer, step * size_t(f.rectHeight));
    return buffer.data() + (f.rowStep < 0 ? step * size_t(f.rectHeight - 1) : 0);
}

// The rectangle of `row0`'s picture, each row's pixels in reverse, into
// scratch rows (ScratchRows).
// Pixels move as whole 32-bit words, indexed plainly, so the compiler can
// turn the reversals into vector shuffles.
inline uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

void MirrorColumnsInto(const RgbaFrame& f, const uint8_t* row0, uint8_t* scratchRow0) {
    const ptrdiff_t n = f.rectWidth;
    for (int32_t r = 0; r < f.rectHeight; ++r) {
        const uint8_t* s = RowOf(row0, f.rowStep, f.rectX, f.rectY + r);
        uint8_t* d = RowOf(scratchRow0, f.rowStep, f.rectX, r);
        for (ptrdiff_t c = 0; c < n; ++c) Store(d + 4 * (n - 1 - c), Load(s + 4 * c));
    }
}

void MirrorColumnsInPlace(const RgbaFrame& f) {
    const ptrdiff_t n = f.rectWidth;
    for (int32_t r = 0; r < f.rectHeight; ++r) {
        uint8_t* row = RowOf(f.out, f.rowStep, f.rectX, f.rectY + r);
        for (ptrdiff_t c = 0; c < n / 2; ++c) {
            const uint32_t a = Load(row + 4 * c), b = Load(row + 4 * (n - 1 - c));
            Store(row + 4 * c, b);
            Store(row + 4 * (n - 1 - c), a);
        }
    }
}

// The frame with its rows taken from the rectangle's last row down.
RgbaFrame RowsMirrored(RgbaFrame f) {
    const ptrdiff_t last = ptrdiff_t{f.rectY} + f.rectHeight - 1;
    f.out += last * f.rowStep;
    f.from += last * f.rowStep;
    f.to += last * f.rowStep;
    f.rowStep = -f.rowStep;
    f.rectY = 0;
    return f;
}

void RenderMirrored(const RgbaFrame& frame, float progress, const RgbaOptions& options, std::vector<uint8_t>& from,
                    std::vector<uint8_t>& to) {
    const Mirror mirror = options.mirror;
    RgbaFrame f = frame;
    if (MirrorsColumns(mirror)) {
        uint8_t* mirroredFrom = ScratchRows(from, frame);
        uint8_t* mirroredTo = ScratchRows(to, frame);
        MirrorColumnsInto(frame, frame.from, mirroredFrom);
        MirrorColumnsInto(frame, frame.to, mirroredTo);
        f.out = frame.out + ptrdiff_t{frame.rectY} * frame.rowStep;
        f.from = mirroredFrom;
        f.to = mirroredTo;
        f.rectY = 0;
    }
    if (MirrorsRows(mirror)) f = RowsMirrored(f);
    if (options.keepAlpha) {
        RenderRgbaFrameKeepingAlpha(f, progress);
    } else {
        RenderRgbaFrame(f, progress);
    }
    if (MirrorsColumns(mirror)) MirrorColumnsInPlace(frame);
}

}  // namespace

void RenderRgbaFrameWith(const RgbaFrame& frame, float progress, const RgbaOptions& options, RgbaScratch& scratch) {
    if (frame.rectWidth <= 0 || frame.rectHeight <= 0) return;
    if (options.mirror == Mirror::kNone && !options.keepAlpha) {
        RenderRgbaFrame(frame, progress);
        return;
    }
    RenderMirrored(frame, progress, options, scratch.from, scratch.to);
}

}  // namespace quadroll
