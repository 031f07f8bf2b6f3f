/*
 * Decides whether a frame is large enough to stream, comparing its bytes with half the last-level
 * cache unless a test has set the threshold.
 */
#include "render/stream_bytes.h"

#include <atomic>

#include "render/cpu_features.h"

namespace quadroll {

namespace {

// Where the processor does not describe its caches.
constexpr int64_t kFixedThreshold = int64_t{16} << 20;

// Negative means no override; 0 is a real threshold, at which even an empty rectangle streams.
std::atomic<int64_t> g_testThreshold{-1};

}  // namespace

int64_t StreamThresholdBytes() {
    const int64_t forced = g_testThreshold.load(std::memory_order_relaxed);
    if (forced >= 0) return forced;
    const int64_t cache = LastLevelCacheBytes();
    return cache > 0 ? cache / 2 : kFixedThreshold;
}

void SetStreamThresholdForTests(int64_t bytes) { g_testThreshold.store(bytes, std::memory_order_relaxed); }

bool StreamingPays(int64_t rectBytes) { return rectBytes >= StreamThresholdBytes(); }

}  // namespace quadroll
