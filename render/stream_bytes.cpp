/*
 * Decides per frame whether output bypasses the caches: size alone settles small and very large
 * frames, timed loads of a few output lines those between.
 */
#include "render/stream_bytes.h"

#include <atomic>

#include "render/cache_probe.h"

namespace quadroll {

namespace {

// Negative means nothing is forced; 0 is a real threshold.
std::atomic<int64_t> g_testThreshold{-1};

}  // namespace

int64_t StreamThresholdBytes() {
    const int64_t forced = g_testThreshold.load(std::memory_order_relaxed);
    return forced >= 0 ? forced : kStreamBytes;
}

void SetStreamThresholdForTests(int64_t bytes) { g_testThreshold.store(bytes, std::memory_order_relaxed); }

bool StreamingPays(int64_t rectBytes) { return rectBytes >= StreamThresholdBytes(); }

bool StreamOutput(LineProbe* probed, const uint8_t* out, ptrdiff_t stride, ptrdiff_t rowBytes, int32_t rows) {
    probed->count = 0;
    // Widened first, as the product could overflow a 32-bit ptrdiff_t.
    const int64_t rectBytes = int64_t{rowBytes} * rows;
    if (!StreamingPays(rectBytes)) return false;
    // Unforced, 1280x720 at 3 bytes a pixel is 2764800 bytes, under 16 MiB, so it goes on to the
    // probe.
    if (g_testThreshold.load(std::memory_order_relaxed) >= 0 || rectBytes >= kAlwaysStreamBytes) return true;
#if defined(QUADROLL_X86_KERNELS)
    if (!probed->Pick(out, stride, rowBytes, rows)) return true;
    return ColdLines_SSE2(*probed, kColdLines) >= kColdLines;
#else
    static_cast<void>(out);
    static_cast<void>(stride);
    return true;
#endif
}

}  // namespace quadroll
