#include "render/stream_bytes.h"

#include <atomic>

namespace quadroll {

namespace {

std::atomic<int64_t> g_testThreshold{-1};

}  // namespace

int64_t StreamThresholdBytes() {
    const int64_t forced = g_testThreshold.load(std::memory_order_relaxed);
    return forced >= 0 ? forced : kStreamBytes;
}

void SetStreamThresholdForTests(int64_t bytes) { g_testThreshold.store(bytes, std::memory_order_relaxed); }

bool StreamingPays(int64_t rectBytes) { return rectBytes >= StreamThresholdBytes(); }

}  // namespace quadroll
