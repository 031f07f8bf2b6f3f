#include "render/stream_bytes.h"

#include <atomic>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define QUADROLL_HAVE_CPUID 1
#endif

#include "render/pixel_rows.h"
#include "render/saturating_subtract.h"

namespace quadroll {

namespace {

#if defined(QUADROLL_HAVE_SSE2)
constexpr uintptr_t kLine = 64;

// The saturating subtract of one vector, or nothing.
struct Keep {
    __m128i operator()(__m128i v) const { return v; }
};
struct Darken {
    __m128i amount;
    __m128i operator()(__m128i v) const { return _mm_subs_epu8(v, amount); }
};

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline void Fetch(const uint8_t* p) { _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0); }

// 64 bytes at a time while they last; returns how many were moved.
template <bool kStream, bool kFetch, typename Op>
ptrdiff_t Lines(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, const uint8_t* fetch, Op op) {
    ptrdiff_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        if constexpr (kFetch) Fetch(fetch + i);
        const __m128i a = op(Load(src + i)), b = op(Load(src + i + 16));
        const __m128i c = op(Load(src + i + 32)), d = op(Load(src + i + 48));
        auto* q = reinterpret_cast<__m128i*>(dst + i);
        if constexpr (kStream) {
            _mm_stream_si128(q, a);
            _mm_stream_si128(q + 1, b);
            _mm_stream_si128(q + 2, c);
            _mm_stream_si128(q + 3, d);
        } else {
            _mm_storeu_si128(q, a);
            _mm_storeu_si128(q + 1, b);
            _mm_storeu_si128(q + 2, c);
            _mm_storeu_si128(q + 3, d);
        }
    }
    return i;
}

template <bool kStream, typename Op>
ptrdiff_t LinesMaybeFetch(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, const uint8_t* fetch, Op op) {
    return fetch != nullptr ? Lines<kStream, true>(dst, src, bytes, fetch, op)
                            : Lines<kStream, false>(dst, src, bytes, fetch, op);
}

// Fewer than 64 bytes by ordinary stores: 16 at a time, the last 16 again
// where they overlap (the bytes already written get the same values, as
// the source is not the destination), short ones by smaller moves.
template <typename Op>
void Rest(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, Op op) {
    if (bytes >= 16) {
        ptrdiff_t i = 0;
        for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), op(Load(src + i)));
        if (i < bytes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + bytes - 16), op(Load(src + bytes - 16)));
        }
        return;
    }
    DarkenBytes(dst, src, bytes, darken);
}

template <typename Op>
void CopyWith(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch, Op op) {
    const ptrdiff_t done = LinesMaybeFetch<false>(dst, src, bytes, fetch, op);
    Rest(dst + done, src + done, bytes - done, darken, op);
    if (fetch != nullptr) Fetch(fetch + bytes - 1);
}

template <typename Op>
void StreamWith(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch, Op op) {
    const auto a = reinterpret_cast<uintptr_t>(dst);
    const auto head = static_cast<ptrdiff_t>(((a + kLine - 1) & ~(kLine - 1)) - a);
    if (bytes - head < 64) {
        CopyWith(dst, src, bytes, darken, fetch, op);
        return;
    }
    if (fetch != nullptr) Fetch(fetch);
    Rest(dst, src, head, darken, op);
    const ptrdiff_t done =
        head + LinesMaybeFetch<true>(dst + head, src + head, bytes - head, fetch ? fetch + head : nullptr, op);
    Rest(dst + done, src + done, bytes - done, darken, op);
    if (fetch != nullptr) Fetch(fetch + bytes - 1);
}
#endif

}  // namespace

void CopyFetch(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch) {
    if (bytes <= 0) return;
#if defined(QUADROLL_HAVE_SSE2)
    if (darken == 0) {
        CopyWith(dst, src, bytes, darken, fetch, Keep{});
    } else {
        CopyWith(dst, src, bytes, darken, fetch, Darken{_mm_set1_epi8(static_cast<char>(darken))});
    }
#else
    (void)fetch;
    DarkenBytes(dst, src, bytes, darken);
#endif
}

void StreamFetch(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch) {
    if (bytes <= 0) return;
#if defined(QUADROLL_HAVE_SSE2)
    if (darken == 0) {
        StreamWith(dst, src, bytes, darken, fetch, Keep{});
    } else {
        StreamWith(dst, src, bytes, darken, fetch, Darken{_mm_set1_epi8(static_cast<char>(darken))});
    }
#else
    (void)fetch;
    DarkenBytes(dst, src, bytes, darken);
#endif
}

void StreamFence() {
#if defined(QUADROLL_HAVE_SSE2)
    _mm_sfence();
#endif
}

namespace {

// When the processor does not say how large its last-level cache is.
constexpr int64_t kFixedThreshold = int64_t{16} << 20;

// The last-level cache in bytes as the processor describes it (the
// deterministic cache leaves: 4 on Intel, 0x8000001D on AMD), or 0.
int64_t LastLevelCacheBytes() {
#if defined(QUADROLL_HAVE_CPUID)
    unsigned a, b, c, d;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0) return 0;
    const bool amd = b == 0x68747541u || b == 0x6F677948u;  // "Auth"enticAMD, "Hygo"nGenuine
    unsigned leaf = 4;
    if (amd) {
        if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x8000001Du) return 0;
        leaf = 0x8000001Du;
    } else if (a < 4) {
        return 0;
    }
    int64_t largest = 0;
    for (unsigned i = 0; i < 16; ++i) {
        __cpuid_count(leaf, i, a, b, c, d);
        if ((a & 0x1Fu) == 0) break;  // no more caches
        if ((a & 0x1Fu) == 2) continue;  // instructions only
        const int64_t bytes = int64_t{(b >> 22) + 1} * (((b >> 12) & 0x3FFu) + 1) * ((b & 0xFFFu) + 1) * (int64_t{c} + 1);
        if (bytes > largest) largest = bytes;
    }
    return largest;
#else
    return 0;
#endif
}

int64_t DefaultThreshold() {
    static const int64_t threshold = [] {
        const int64_t cache = LastLevelCacheBytes();
        return cache > 0 ? cache / 2 : kFixedThreshold;
    }();
    return threshold;
}

std::atomic<int64_t> testThreshold{-1};

}  // namespace

int64_t StreamThresholdBytes() {
    const int64_t t = testThreshold.load(std::memory_order_relaxed);
    return t >= 0 ? t : DefaultThreshold();
}

void SetStreamThresholdForTests(int64_t bytes) { testThreshold.store(bytes, std::memory_order_relaxed); }

bool StreamingPays(int64_t rectBytes) {
#if defined(QUADROLL_HAVE_SSE2)
    return rectBytes >= StreamThresholdBytes();
#else
    (void)rectBytes;
    return false;
#endif
}

}  // namespace quadroll
