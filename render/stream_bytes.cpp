#include "render/stream_bytes.h"

#include <atomic>

#include "render/cpu_features.h"

namespace quadroll {

namespace {

// Where the processor does not describe its caches.
constexpr int64_t kFixedThreshold = int64_t{16} << 20;

std::atomic<int64_t> g_testThreshold{-1};

// The last frame's pictures, as one word.
std::atomic<uintptr_t> g_lastPictures{0};

}  // namespace

int64_t StreamThresholdBytes() {
    const int64_t forced = g_testThreshold.load(std::memory_order_relaxed);
    if (forced >= 0) return forced;
    const int64_t cache = LastLevelCacheBytes();
    return cache > 0 ? cache / 2 : kFixedThreshold;
}

void SetStreamThresholdForTests(int64_t bytes) { g_testThreshold.store(bytes, std::memory_order_relaxed); }

bool StreamingPays(int64_t rectBytes, bool newPictures) {
    const int64_t forced = g_testThreshold.load(std::memory_order_relaxed);
    if (forced >= 0) return rectBytes >= forced;
    return rectBytes >= StreamThresholdBytes() || (newPictures && rectBytes >= kNewPicturesStreamBytes);
}

bool NewPictures(const void* out, const void* from, const void* to) {
    // Odd multipliers keep pictures that trade places apart.
    const uintptr_t key = reinterpret_cast<uintptr_t>(out) * 0x9E3779B1u ^
                          reinterpret_cast<uintptr_t>(from) * 0x85EBCA77u ^
                          reinterpret_cast<uintptr_t>(to) * 0xC2B2AE3Du;
    return g_lastPictures.exchange(key, std::memory_order_relaxed) != key;
}

}  // namespace quadroll
