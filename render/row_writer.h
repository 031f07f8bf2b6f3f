// row_writer.h - one output row written piece by piece, in whole streamed
// lines when the frame streams.
//
// A row is a sequence of pieces: blocks copied or darkened from a picture,
// and stretches of the roll's band drawn pixel by pixel. The writer takes
// them in output order. Without streaming the pieces go straight to the
// output (blocks that continue each other joined into one memcpy). With
// streaming (render/stream_bytes.h; only for a kernel set that has it) the
// pieces meet inside 64-byte lines, and each line two pieces share would be
// written twice by ordinary stores and so read first; the writer keeps the
// bytes of a line not yet whole in a small buffer, which stays in the
// first-level cache, so that every line lying wholly inside a stretch of
// contiguous pieces is written by non-temporal stores: a block's whole
// lines straight from its picture, drawn pieces from the buffer.
//
// Pieces are whole pixels of the kernels' form (render/pixel_form.h).
//
// Usage: RowWriter row(kernels, stream); then, in output order, row.Copy(...) for a
// block, or, in a streaming writer only, drawing at row.Space(at) (at most
// Room() bytes, plus kSlack that may be overwritten) and row.Drawn(bytes);
// a piece that does not start where the previous one ended starts a new
// stretch; row.Finish() writes what is left. A writer that does not stream
// takes blocks alone: the band is then drawn straight into the output
// (DrawRuns, render/row_runs.h). Exactly the bytes of the pieces are written. A
// streaming frame still owes its set's streamFence before it returns. It lives
// on the stack, about 2 KB; it allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/pixel_form.h"

namespace quadroll {

class RowWriter {
  public:
    static constexpr int32_t kBytes = 2048;
    static constexpr int32_t kSlack = 16;
    // Room() after Space() is at least this much.
    static constexpr int32_t kMinRoom = kBytes - 256;

    RowWriter(const PixelKernels& kernels, bool stream) : kernels_(kernels), stream_(stream) {}
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // `bytes` bytes at output address `at`: src[i] - darken floored at 0.
    // Where fetch is not null, fetch[0 .. bytes) is asked toward the cache:
    // along the copy when streaming (see StreamKernel), else its first
    // kAheadBytes at once (render/row_runs.h).
    void Copy(uint8_t* at, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch);

    bool Streams() const { return stream_; }

    // Streaming only: where the drawn piece starting at output address `at`
    // goes.
    uint8_t* Space(uint8_t* at);
    int32_t Room() const { return kBytes - fill_; }
    // `bytes` bytes (<= Room()) were drawn at Space().
    void Drawn(int32_t bytes);

    void Finish() { Flush(true); }

  private:
    void StartAt(uint8_t* at);
    // Writes the buffer up to its last whole line, or all of it.
    void Flush(bool all);

    const PixelKernels& kernels_;
    const bool stream_;
    uint8_t* next_ = nullptr;  // the output address of buffer_[0]
    int32_t fill_ = 0;         // bytes in the buffer
    // Without streaming, the block not yet copied: fill_ bytes from next_.
    const uint8_t* pendingSource_ = nullptr;
    uint8_t pendingDarken_ = 0;
    alignas(16) uint8_t buffer_[kBytes + kSlack];
};

}  // namespace quadroll
