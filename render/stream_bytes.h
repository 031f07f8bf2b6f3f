// stream_bytes.h - a frame's output written past the caches: the kernel
// that does it, and which frames do.
//
// A frame whose output is not in the cache (its rectangle is large against
// the last-level cache, or the host's decoder has just filled the cache
// with other lines) makes the processor read each output line before an
// ordinary store overwrites it. Non-temporal stores write whole 64-byte
// lines to memory without that read.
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

// Whether a frame whose rectangle holds rectBytes bytes is large enough to
// stream its output: rectBytes >= StreamThresholdBytes().
bool StreamingPays(int64_t rectBytes);

// From this size on a frame may stream. Below it the output is a fraction
// of one core's L2, which the host reads next. From it, a frame streams
// unless its output is still in the cache (render/cache_probe.h). A host
// hands over pictures its decoder has just written: the caches hold the
// decoder's dirty lines rather than this frame's output, and every
// ordinary store would miss and wait for the line's read (in
// bench/host_bench.cpp 720p frames from freshly written pictures took 2.4
// copies with ordinary stores and 0.8 with streaming ones). Pictures handed
// over again unchanged keep the output in the cache with ordinary stores;
// streaming those cost 0.05-0.46 of a copy at 720p and 1080p.
constexpr int64_t kStreamBytes = int64_t{1} << 20;

// From this size on a frame streams without probing: with the two
// pictures it reads, its rectangle is more than the last-level cache holds
// (three 16 MB pictures against this machine's 32 MB), so its output is
// not there from a frame before, and the few lines a streaming frame
// leaves in the cache (TouchLines_SSE2) would only mislead the probe.
constexpr int64_t kAlwaysStreamBytes = int64_t{16} << 20;

// How many of the 8 probed output lines must be slower than the last-level
// cache for a frame to stream: two, so that one load slowed by something
// else (an interrupt, a line another core's work pushed out) does not
// decide.
constexpr int kColdLines = 2;

struct LineProbe;

// Whether a frame of `rows` rows of rowBytes bytes, `stride` apart from
// `out` (the output's buffer row 0), streams its output, for a kernel set
// with a streaming kernel: not below StreamThresholdBytes(); always from
// kAlwaysStreamBytes on; between, when kColdLines of the probed output
// lines are not in the cache, or the rows are too short to probe.
// `probed` gets the lines it looked at (count 0 where it looked at none),
// which a frame that streamed loads again after its fence
// (TouchLines_SSE2). A threshold forced for tests decides by size alone.
bool StreamOutput(LineProbe* probed, const uint8_t* out, ptrdiff_t stride, ptrdiff_t rowBytes, int32_t rows);

// kStreamBytes, or what a test forced.
int64_t StreamThresholdBytes();

// Tests only: bytes >= 0 replaces the threshold (and no frame probes), -1
// restores it.
void SetStreamThresholdForTests(int64_t bytes);

}  // namespace quadroll
