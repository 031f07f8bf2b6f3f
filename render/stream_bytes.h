// stream_bytes.h - a frame's output written past the caches: the kernel
// that does it, and which frames do.
//
// A frame whose rectangle is large against the last-level cache finds
// neither its pictures nor its output there, and every ordinary store makes
// the processor read the output line before it overwrites it.
// Non-temporal stores write whole 64-byte lines to memory without that read.
//
// A StreamKernel computes dst[i] = max(src[i] - darken, 0) for
// 0 <= i < bytes (darken 0 copies) and writes exactly dst[0 .. bytes),
// nothing else; a count of zero or less writes nothing; dst never overlaps
// src. The whole 64-byte lines of that range are written by non-temporal
// stores, the partial lines at its ends by ordinary ones, so bytes beside
// the range (another piece of the row, a row's padding) are never touched.
// Where `fetch` is not null, fetch[0 .. bytes) is asked toward the cache
// along the way, one request per line moved, so that the requests spread
// over the copy instead of arriving in one burst (a burst of them measured
// no better than none); fetch .. fetch + bytes must lie in one picture.
// Non-temporal stores are weakly ordered: a frame that used them calls its
// set's FenceKernel once before it returns. A kernel set without a
// StreamKernel never streams (kernel_set.h).
//
// The 4-byte form's kernel (_4) takes whole 4-byte pixels from dst on
// (bytes a multiple of 4): the three colour bytes of each as above, the
// fourth set to 0xFF; the kept-alpha one (_4Alpha) copies the fourth.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quadroll {

using StreamKernel = void (*)(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken,
                              const uint8_t* fetch);
using FenceKernel = void (*)();

#if defined(QUADROLL_X86_KERNELS)
void StreamBytes_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch);
void StreamPixels4_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch);
void StreamPixels4Alpha_SSE2(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken,
                             const uint8_t* fetch);
void StreamFence_SSE2();
#endif

// Whether a frame whose rectangle holds rectBytes bytes streams its output:
// rectBytes >= StreamThresholdBytes().
bool StreamingPays(int64_t rectBytes);

// From this size on a frame's output goes past the caches. A host hands over
// pictures its decoder has just written, so the caches hold the decoder's
// dirty lines rather than this frame's output, and every ordinary store to
// the output misses and waits for the line's read: in bench/host_bench.cpp
// 720p frames from freshly written pictures took 2.4 copies with ordinary
// stores and 0.8 with streaming ones. Below it the output is a fraction of
// one core's L2, which the host reads next. Pictures handed over again
// unchanged would keep their output in the cache with ordinary stores
// (streaming those costs 0.05-0.46 of a copy at 720p and 1080p), but the
// module cannot tell the two apart without keeping something between calls,
// so it follows what hosts do.
constexpr int64_t kStreamBytes = int64_t{1} << 20;

// kStreamBytes, or what a test forced.
int64_t StreamThresholdBytes();

// Tests only: bytes >= 0 replaces the threshold, -1 restores it.
void SetStreamThresholdForTests(int64_t bytes);

}  // namespace quadroll
