// cache_probe.h - whether a frame's output is still in the cache, told
// within the call by timing a few loads of lines the frame writes anyway.
//
// A host that hands over freshly decoded pictures finds its output buffer
// gone from the cache (the decoder's lines took its place): every ordinary
// store to it would wait for the line to be read first, and streaming the
// output pays (render/stream_bytes.h). A host that hands over the same
// pictures again (a preview redrawing a frame, frames drawn back to back)
// still has the output there from the frame before, and ordinary stores
// keep it there at cache speed. The module keeps nothing between calls, so
// it asks the cache: a probe picks lines spread over the output's rows and
// times one load of each.
//
// Each probed line is on a 4 KB page with a second one, a kilobyte away in
// the same row (so that no adjacent-line fetch brings it along), which is
// loaded first, all of them at once: the timed load then finds its page's
// translation ready and measures the cache alone (a page walk costs as
// much as a miss here). Rows with less than kRowBytes in one page are not
// probed.
//
// Only reads, and only inside the rectangle, whose bytes the frame then
// writes whichever way it chose. The timing kernel exists for x86 (SSE2
// set); elsewhere nothing streams and nothing is probed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quadroll {

struct LineProbe {
    static constexpr int kLines = 8;
    static constexpr ptrdiff_t kApart = 1024;
    static constexpr ptrdiff_t kRowBytes = kApart + 64;

    // page[i] is loaded first, timed[i] is timed; both inside row bytes.
    const uint8_t* page[kLines] = {};
    const uint8_t* timed[kLines] = {};
    int count = 0;

    // kLines lines of `rows` rows of rowBytes bytes, `stride` apart from
    // `origin` (buffer row 0; either sign), one in the middle of each
    // eighth of the rows. Returns false, with count 0, where the rows are
    // too short.
    bool Pick(const uint8_t* origin, ptrdiff_t stride, ptrdiff_t rowBytes, int32_t rows);
};

#if defined(QUADROLL_X86_KERNELS)
// How many of the probe's timed loads took longer than a load from the
// last-level cache does (kColdTicks of the time-stamp counter), counting
// until `enough` were.
int ColdLines_SSE2(const LineProbe& probe, int enough);

// Loads the probe's timed lines again. A frame that streamed its output
// does so after its fence: its non-temporal stores took every output line
// out of the cache, and without these few lines the next frame from the
// same pictures would find its output cold and stream again, and so on,
// though ordinary stores would keep that output in the cache from then on.
void TouchLines_SSE2(const LineProbe& probe);

// 200 ticks: about 80 ns at this machine's 2.45 GHz counter. A load from
// the last-level cache measured 50-125 ticks with the fences around it, a
// load from memory 300-450.
constexpr uint64_t kColdTicks = 200;
#endif

}  // namespace quadroll
