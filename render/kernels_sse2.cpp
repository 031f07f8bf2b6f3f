// The SSE2 kernels. Built only for x86, with -msse2 (render/CMakeLists.txt);
// SSE2 is the baseline of both x86 builds.
#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

#include "render/gather_pixels.h"
#include "render/mirror_pixels.h"
#include "render/cache_probe.h"
#include "render/saturating_subtract.h"
#include "render/stream_bytes.h"

namespace quadroll {

namespace {

// dst[i] = op(src[i]) 16 bytes at a time for i < bytes, where bytes >= 16:
// a count that is no multiple of 16 ends with the last 16 bytes again,
// whose bytes already written get the same values, as the source is not
// the destination. Shorter counts are the caller's.
template <typename Op>
void BySixteen(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, Op op) {
    auto step = [&](ptrdiff_t i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), op(v));
    };
    ptrdiff_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        step(i);
        step(i + 16);
        step(i + 32);
        step(i + 48);
    }
    for (; i + 16 <= bytes; i += 16) step(i);
    if (i < bytes) step(bytes - 16);
}

// The 4-byte form: x86 is little-endian, so the fourth byte of a pixel in
// memory is the top byte of its 32-bit lane.
inline __m128i AlphaBytes() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }
inline __m128i ColourAmount(uint8_t amount) { return _mm_set1_epi32(static_cast<int>(amount * 0x010101u)); }

// The fourth bytes of darkened pixels: set to 0xFF, or, with the alpha
// kept, left as the source's (the amounts are 0 there, so the saturating
// subtract keeps them).
template <bool kKeepAlpha>
inline __m128i WithFourth(__m128i darkened) {
    if constexpr (kKeepAlpha) {
        return darkened;
    } else {
        return _mm_or_si128(darkened, AlphaBytes());
    }
}

}  // namespace

void SubtractSaturating_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    const __m128i d = _mm_set1_epi8(static_cast<char>(amount));
    auto op = [d](__m128i v) { return _mm_subs_epu8(v, d); };
    if (bytes >= 16) {
        BySixteen(dst, src, bytes, op);
        return;
    }
    ptrdiff_t i = 0;
    if (i + 8 <= bytes) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), op(v));
        i += 8;
    }
    for (; i < bytes; ++i) {
        const uint8_t v = src[i];
        dst[i] = static_cast<uint8_t>(v > amount ? v - amount : 0);
    }
}

namespace {

template <bool kKeepAlpha>
void DarkenPixels4(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    const __m128i d = ColourAmount(amount);
    auto op = [d](__m128i v) { return WithFourth<kKeepAlpha>(_mm_subs_epu8(v, d)); };
    if (bytes >= 16) {
        BySixteen(dst, src, bytes, op);
        return;
    }
    for (ptrdiff_t i = 0; i + 4 <= bytes; i += 4) _mm_storeu_si32(dst + i, op(_mm_loadu_si32(src + i)));
}

template <bool kKeepAlpha>
void GatherPixels4(uint8_t* dst, const uint8_t* span, const GatherPixel* pixels, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const __m128i v = _mm_loadu_si32(span + pixels[i].sourceByte);
        const __m128i o = _mm_subs_epu8(v, _mm_loadu_si32(&pixels[i].amount4));
        _mm_storeu_si32(dst + 4 * i, WithFourth<kKeepAlpha>(o));
    }
}

// The mirror's amounts may hold anything at the fourth bytes: with the
// alpha kept they are cleared first.
template <bool kKeepAlpha>
inline __m128i MirrorAmounts(__m128i amounts) {
    if constexpr (kKeepAlpha) {
        return _mm_andnot_si128(AlphaBytes(), amounts);
    } else {
        return amounts;
    }
}

template <bool kKeepAlpha>
void MirrorPixels4(uint8_t* dst, const uint8_t* span, int32_t top, int32_t pixels, const uint8_t* amounts) {
    int32_t i = 0;
    // Pixels i .. i+3 are the 16 bytes from pixel i+3's source on, lanes
    // reversed.
    for (; i + 4 <= pixels; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + top - 4 * (i + 3)));
        const __m128i r = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(amounts + 4 * i));
        const __m128i o = _mm_subs_epu8(r, MirrorAmounts<kKeepAlpha>(a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), WithFourth<kKeepAlpha>(o));
    }
    for (; i < pixels; ++i) {
        const __m128i v = _mm_loadu_si32(span + top - 4 * i);
        const __m128i o = _mm_subs_epu8(v, MirrorAmounts<kKeepAlpha>(_mm_loadu_si32(amounts + 4 * i)));
        _mm_storeu_si32(dst + 4 * i, WithFourth<kKeepAlpha>(o));
    }
}

}  // namespace

void DarkenPixels4_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    DarkenPixels4<false>(dst, src, bytes, amount);
}

void DarkenPixels4Alpha_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount) {
    DarkenPixels4<true>(dst, src, bytes, amount);
}

void GatherPixels4_SSE2(uint8_t* dst, const uint8_t* span, int32_t, const GatherPixel* pixels, int32_t count,
                        bool) {
    GatherPixels4<false>(dst, span, pixels, count);
}

void GatherPixels4Alpha_SSE2(uint8_t* dst, const uint8_t* span, int32_t, const GatherPixel* pixels, int32_t count,
                             bool) {
    GatherPixels4<true>(dst, span, pixels, count);
}

void MirrorPixels4_SSE2(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                        const uint8_t* amounts) {
    MirrorPixels4<false>(dst, span, top, pixels, amounts);
}

void MirrorPixels4Alpha_SSE2(uint8_t* dst, const uint8_t* span, int32_t, int32_t top, int32_t pixels,
                             const uint8_t* amounts) {
    MirrorPixels4<true>(dst, span, top, pixels, amounts);
}

void GatherPixels_SSE2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, const GatherPixel* pixels,
                       int32_t count, bool wide) {
    int32_t i = 0;
    // Where every pixel may load four bytes: loads and stores straight
    // between memory and vector registers, no trip through integer ones.
    // The fourth byte stored lands on the next pixel, written next.
    if (wide) {
        for (; i + 1 < count; ++i) {
            const __m128i v = _mm_loadu_si32(span + pixels[i].sourceByte);
            _mm_storeu_si32(dst + 3 * i, _mm_subs_epu8(v, _mm_loadu_si32(&pixels[i].amount4)));
        }
    }
    // The last pixel, stored as three bytes, and every pixel of a run that
    // may read only three.
    GatherPixels_C(dst + 3 * i, span, spanBytes, pixels + i, count - i, wide);
}

namespace {

uint8_t Darken(uint8_t v, uint8_t amount) { return static_cast<uint8_t>(v > amount ? v - amount : 0); }

// Pixel i alone, three bytes.
void OnePixel(uint8_t* dst, const uint8_t* span, int32_t top, int32_t i, const uint8_t* amounts) {
    const uint8_t* s = span + top - 3 * i;
    for (int b = 0; b < 3; ++b) dst[3 * i + b] = Darken(s[b], amounts[3 * i + b]);
}

// Pixel i in one 4-byte load and store; the fourth byte written lands on
// pixel i + 1, which the caller writes afterwards.
void OnePixelWide(uint8_t* dst, const uint8_t* span, int32_t top, int32_t i, const uint8_t* amounts) {
    const __m128i v = _mm_loadu_si32(span + top - 3 * i);
    _mm_storeu_si32(dst + 3 * i, _mm_subs_epu8(v, _mm_loadu_si32(amounts + 3 * i)));
}

}  // namespace

void MirrorPixels_SSE2(uint8_t* dst, const uint8_t* span, int32_t spanBytes, int32_t top, int32_t pixels,
                       const uint8_t* amounts) {
    const __m128i m0 = _mm_setr_epi8(-1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i m1 = _mm_slli_si128(m0, 3), m2 = _mm_slli_si128(m0, 6), m3 = _mm_slli_si128(m0, 9);
    int32_t i = 0;
    // Pixels i .. i+3 load 16 bytes from pixel i+3's source on; near the
    // span's end the first pixels go one at a time until that fits.
    for (; i < pixels && top - 3 * (i + 3) + 16 > spanBytes; ++i) {
        if (i + 1 < pixels && top - 3 * i + 4 <= spanBytes) {
            OnePixelWide(dst, span, top, i, amounts);
        } else {
            OnePixel(dst, span, top, i, amounts);
        }
    }
    for (; i + 4 <= pixels; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + top - 3 * (i + 3)));
        __m128i o = _mm_or_si128(_mm_and_si128(_mm_srli_si128(v, 9), m0), _mm_and_si128(_mm_srli_si128(v, 3), m1));
        o = _mm_or_si128(o, _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 3), m2), _mm_and_si128(_mm_slli_si128(v, 9), m3)));
        o = _mm_subs_epu8(o, _mm_loadu_si128(reinterpret_cast<const __m128i*>(amounts + 3 * i)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * i), o);
        _mm_storeu_si32(dst + 3 * i + 8, _mm_srli_si128(o, 8));
    }
    // Past the head, every source has a fourth byte inside the span.
    for (; i + 1 < pixels; ++i) OnePixelWide(dst, span, top, i, amounts);
    if (i < pixels) OnePixel(dst, span, top, i, amounts);
}

namespace {

// The streamed bytes as they are, or darkened.
struct Keep {
    __m128i operator()(__m128i v) const { return v; }
};
struct Darken16 {
    __m128i amount;
    __m128i operator()(__m128i v) const { return _mm_subs_epu8(v, amount); }
};

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline void Fetch(const uint8_t* p) { _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0); }

// `lines` whole lines from dst on (dst on a line boundary).
template <bool kFetch, typename Op>
void StreamLines(uint8_t* dst, const uint8_t* src, ptrdiff_t lines, const uint8_t* fetch, Op op) {
    for (ptrdiff_t i = 0; i < 64 * lines; i += 64) {
        if constexpr (kFetch) Fetch(fetch + i);
        const __m128i a = op(Load16(src + i)), b = op(Load16(src + i + 16));
        const __m128i c = op(Load16(src + i + 32)), d = op(Load16(src + i + 48));
        auto* q = reinterpret_cast<__m128i*>(dst + i);
        _mm_stream_si128(q, a);
        _mm_stream_si128(q + 1, b);
        _mm_stream_si128(q + 2, c);
        _mm_stream_si128(q + 3, d);
    }
}

// A partial line by ordinary stores.
void Ordinary(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken) {
    if (bytes <= 0) return;
    if (darken == 0) {
        std::memcpy(dst, src, static_cast<size_t>(bytes));
    } else {
        SubtractSaturating_SSE2(dst, src, bytes, darken);
    }
}

// A partial line of 4-byte pixels, `phase` bytes into its first pixel:
// whole pixels by the block kernel.
template <bool kKeepAlpha>
void Ordinary4(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, ptrdiff_t phase) {
    if (bytes <= 0) return;
    if (phase == 0 && bytes % 4 == 0) {
        DarkenPixels4<kKeepAlpha>(dst, src, bytes, darken);
        return;
    }
    for (ptrdiff_t i = 0; i < bytes; ++i) {
        const uint8_t v = src[i];
        if ((phase + i) % 4 == 3) {
            dst[i] = kKeepAlpha ? v : uint8_t{0xFF};
        } else {
            dst[i] = static_cast<uint8_t>(v > darken ? v - darken : 0);
        }
    }
}

// The whole lines between the partial ones at either end; `partial` moves
// `bytes` from dst on by ordinary stores, `offset` bytes after dst.
template <typename Op, typename Partial>
void Stream(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, const uint8_t* fetch, Op op, Partial partial) {
    const auto address = reinterpret_cast<uintptr_t>(dst);
    ptrdiff_t head = static_cast<ptrdiff_t>((64 - address % 64) % 64);
    if (head > bytes) head = bytes;
    const ptrdiff_t lines = (bytes - head) / 64;
    if (fetch != nullptr) {
        Fetch(fetch);
        Fetch(fetch + bytes - 1);
    }
    partial(dst, src, head, 0);
    if (fetch != nullptr) {
        StreamLines<true>(dst + head, src + head, lines, fetch + head, op);
    } else {
        StreamLines<false>(dst + head, src + head, lines, fetch, op);
    }
    const ptrdiff_t done = head + 64 * lines;
    partial(dst + done, src + done, bytes - done, done);
}

// Colour bytes darkened, the fourth byte of each pixel set: `alpha` holds
// 0xFF at the bytes that are fourth bytes (0 where they are kept),
// `amount` the darkening at the others.
struct Alpha16 {
    __m128i amount, alpha;
    __m128i operator()(__m128i v) const { return _mm_or_si128(_mm_subs_epu8(v, amount), alpha); }
};

// The fourth bytes of 4-byte pixels streamed: set, or kept (alpha 0 in
// Alpha16, the amount 0 there).
template <bool kKeepAlpha>
void StreamPixels4(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch) {
    if (bytes <= 0) return;
    // The whole lines start `head` bytes after dst, which need not be a
    // whole number of pixels: the lanes' fourth bytes turn with it.
    const auto address = reinterpret_cast<uintptr_t>(dst);
    const auto head = static_cast<uint32_t>((64 - address % 64) % 64);
    const uint32_t fourth = 0xFFu << (8 * ((3 - head % 4) % 4));
    const uint32_t amount = (darken * 0x01010101u) & ~fourth;
    const uint32_t set = kKeepAlpha ? 0u : fourth;
    auto partial = [darken](uint8_t* d, const uint8_t* s, ptrdiff_t n, ptrdiff_t offset) {
        Ordinary4<kKeepAlpha>(d, s, n, darken, offset % 4);
    };
    Stream(dst, src, bytes, fetch,
           Alpha16{_mm_set1_epi32(static_cast<int>(amount)), _mm_set1_epi32(static_cast<int>(set))}, partial);
}

}  // namespace

void StreamBytes_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch) {
    if (bytes <= 0) return;
    auto partial = [darken](uint8_t* d, const uint8_t* s, ptrdiff_t n, ptrdiff_t) { Ordinary(d, s, n, darken); };
    if (darken == 0) {
        Stream(dst, src, bytes, fetch, Keep{}, partial);
    } else {
        Stream(dst, src, bytes, fetch, Darken16{_mm_set1_epi8(static_cast<char>(darken))}, partial);
    }
}

void StreamPixels4_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch) {
    StreamPixels4<false>(dst, src, bytes, darken, fetch);
}

void StreamPixels4Alpha_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken,
                             const uint8_t* fetch) {
    StreamPixels4<true>(dst, src, bytes, darken, fetch);
}

void StreamFence_SSE2() { _mm_sfence(); }

namespace {

__attribute__((no_sanitize("address", "thread"))) inline void Load(const uint8_t* p) {
    static_cast<void>(*static_cast<const volatile uint8_t*>(p));
}

}  // namespace

// Not instrumented by the sanitizers: their checks of each load would be
// timed with it and would make every line look cold.
__attribute__((no_sanitize("address", "thread"))) int ColdLines_SSE2(const LineProbe& probe, int enough) {
    for (int i = 0; i < probe.count; ++i) Load(probe.page[i]);
    int cold = 0;
    for (int i = 0; i < probe.count && cold < enough; ++i) {
        // The fences keep the load between the two readings of the counter
        // and the pages' loads before the first.
        _mm_lfence();
        const uint64_t t0 = __rdtsc();
        _mm_lfence();
        Load(probe.timed[i]);
        _mm_lfence();
        const uint64_t t1 = __rdtsc();
        cold += t1 - t0 > kColdTicks ? 1 : 0;
    }
    return cold;
}

void TouchLines_SSE2(const LineProbe& probe) {
    for (int i = 0; i < probe.count; ++i) Load(probe.timed[i]);
}

}  // namespace quadroll
