// stream_bytes.h - the kernels that move a block of bytes into the output,
// fetching the bytes a later row will read on the way.
//
// Both compute dst[i] = max(src[i] - darken, 0) for 0 <= i < bytes (darken
// 0 copies) and write exactly dst[0 .. bytes), nothing else; counts of zero
// or less write nothing; dst never overlaps src. Where `fetch` is not null,
// fetch[0 .. bytes) is asked toward the cache along the way, one request
// per 64 bytes moved, so that the requests spread over the copy instead of
// arriving in one burst; fetch .. fetch + bytes must lie in one picture.
//
// CopyFetch stores as usual: a 64-byte vector loop, which at these sizes
// beats the library's memcpy and its string instructions.
// StreamFetch writes the whole 64-byte lines of its range with
// non-temporal stores, which skip reading each output line before writing
// it (the cost of an ordinary store to memory not in cache), and the partial
// lines at its ends with ordinary ones, so bytes beside the range (another
// piece of the row, a row's padding) are never touched. Those stores are
// weakly ordered: a frame that streamed calls StreamFence once before it
// returns. Without SSE2 in the build both are plain loops and nothing
// streams.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quadroll {

void CopyFetch(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch);
void StreamFetch(uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch);
void StreamFence();

// Whether a frame whose rectangle holds rectBytes bytes streams its output:
// whether streaming is built and rectBytes >= StreamThresholdBytes().
bool StreamingPays(int64_t rectBytes);

// Half the last-level cache, as the processor describes it (read once: on
// x86 the deterministic cache leaves of CPUID), or 16 MB where it does not
// say. Below it the pictures and the output stay in the cache between
// frames, and streaming the output would lose.
int64_t StreamThresholdBytes();

// Tests only: bytes >= 0 replaces the threshold, -1 restores it.
void SetStreamThresholdForTests(int64_t bytes);

}  // namespace quadroll
