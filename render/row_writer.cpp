/*
 * Puts the pieces of one output row down in order while holding back bytes that are better written
 * together with what follows. When streaming, buffer_ holds the fill_ bytes that belong at next_,
 * and Copy and Drawn append to it; otherwise only a pending source block is remembered. Either way
 * a piece continues the stretch when it starts at next_ + fill_, and Flush(true) must run once
 * after the last piece.
 */
#include "render/row_writer.h"

#include <cstring>

#include "render/pixel_form.h"
#include "render/row_runs.h"

namespace quadroll {

namespace {

constexpr uintptr_t kLine = 64;

// Bytes from p to the next line boundary, 0 if p is on one: address 100 gives 128 - 100 = 28.
ptrdiff_t ToLineEnd(const uint8_t* p) {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return static_cast<ptrdiff_t>(((a + kLine - 1) & ~(kLine - 1)) - a);
}

}  // namespace

void RowWriter::StartAt(uint8_t* at) {
    if (at == next_ + fill_) return;
    Flush(true);
    next_ = at;
}

void RowWriter::Flush(bool all) {
    ptrdiff_t bytes = fill_;
    if (!all) {
        // A partial flush ends on a line boundary, which may lie before next_: with next_ 10 bytes
        // into a line and 20 bytes held, no boundary has been reached and nothing goes out.
        const auto end = reinterpret_cast<uintptr_t>(next_ + fill_) & ~(kLine - 1);
        bytes = static_cast<ptrdiff_t>(end - reinterpret_cast<uintptr_t>(next_));
        if (end < reinterpret_cast<uintptr_t>(next_)) bytes = 0;
    }
    if (bytes <= 0) return;
    if (!stream_) {
        DarkenBytes(kernels_, next_, pendingSource_, bytes, pendingDarken_);
        next_ += bytes;
        fill_ = 0;
        return;
    }
    kernels_.stream(next_, buffer_, bytes, 0, nullptr);
    next_ += bytes;
    fill_ -= static_cast<int32_t>(bytes);
    if (fill_ > 0) std::memmove(buffer_, buffer_ + bytes, static_cast<size_t>(fill_));
}

void RowWriter::Copy(uint8_t* at, const uint8_t* src, ptrdiff_t bytes, uint8_t darken, const uint8_t* fetch) {
    if (bytes <= 0) return;
    if (!stream_) {
        if (fetch != nullptr) FetchLines(fetch, bytes < kAheadBytes ? bytes : kAheadBytes);
        if (at == next_ + fill_ && src == pendingSource_ + fill_ && darken == pendingDarken_) {
            fill_ += static_cast<int32_t>(bytes);
            return;
        }
        Flush(true);
        next_ = at;
        pendingSource_ = src;
        pendingDarken_ = darken;
        fill_ = static_cast<int32_t>(bytes);
        return;
    }
    StartAt(at);
    // Up to the next line boundary through the buffer, which then ends on it.
    ptrdiff_t head = ToLineEnd(next_ + fill_);
    if (head > bytes) head = bytes;
    // With 28 bytes to the boundary and 200 in all, head is 28, body 128 and tail 44.
    const ptrdiff_t body = (bytes - head) & ~static_cast<ptrdiff_t>(kLine - 1);
    if (body == 0) {
        if (fetch != nullptr) FetchLines(fetch, bytes);
        DarkenBytes(kernels_, buffer_ + fill_, src, bytes, darken);
        fill_ += static_cast<int32_t>(bytes);
        if (Room() < kMinRoom) Flush(false);
        return;
    }
    if (fetch != nullptr) FetchLines(fetch, head);
    DarkenBytes(kernels_, buffer_ + fill_, src, head, darken);
    fill_ += static_cast<int32_t>(head);
    Flush(true);
    // Whole lines straight from the picture, the rest into the buffer.
    kernels_.stream(next_, src + head, body, darken, fetch != nullptr ? fetch + head : nullptr);
    next_ += body;
    const ptrdiff_t tail = bytes - head - body;
    DarkenBytes(kernels_, buffer_, src + head + body, tail, darken);
    fill_ = static_cast<int32_t>(tail);
}

uint8_t* RowWriter::Space(uint8_t* at) {
    StartAt(at);
    return buffer_ + fill_;
}

void RowWriter::Drawn(int32_t bytes) {
    fill_ += bytes;
    if (Room() < kMinRoom) Flush(false);
}

}  // namespace quadroll
