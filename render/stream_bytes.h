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
// fourth set to 0xFF.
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
void StreamFence_SSE2();
#endif

// Whether a frame whose rectangle holds rectBytes bytes is large enough to
// stream: rectBytes >= StreamThresholdBytes().
bool StreamingPays(int64_t rectBytes);

// Half the last-level cache (cpu_features.h), or 16 MB where the processor
// does not say. Below it the three pictures of one frame, about three times
// the rectangle, largely stay in the cache from frame to frame, so the
// output is better left there too.
int64_t StreamThresholdBytes();

// Tests only: bytes >= 0 replaces the threshold, -1 restores it.
void SetStreamThresholdForTests(int64_t bytes);

}  // namespace quadroll
