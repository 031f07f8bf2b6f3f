// row_runs.h - one output row described as runs of pixels, and drawing it.
//
// A plan is made once for a row and then drawn on every row that has the
// same layout: DrawRuns shifts every pointer of the plan by the same byte
// offset (a whole number of strides). Each run fills `pixels` consecutive
// 3-byte pixels of the output row from byte `outByte` on, in one of two ways:
//   block   the 3 x pixels bytes from `source` on, darkened by `darken`
//           (0 copies them): a memcpy or a vectorised saturating subtract;
//   gather  pixel i from source + gather[first + i].sourceByte, darkened by
//           its own amount: mirrored and scattered pixels, one at a time.
// A gather pixel reads 4 bytes when the fourth still lies in
// source[0 .. sourceBytes), else exactly 3, so nothing outside the span a
// run names is read. Every output byte a run covers is written; no other.
//
// The plan is a fixed-size record meant for the stack: it allocates nothing.
// The Add functions return false and add nothing when it is full.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quadroll {

struct GatherPixel {
    int32_t sourceByte;  // from the run's source, >= 0
    uint32_t amount4;    // darkening replicated in each byte
};

struct RowRun {
    const uint8_t* source;  // block: first source byte; gather: span start
    int32_t outByte;        // first output byte, from the plan's row start
    int32_t pixels;         // > 0
    int32_t first;          // gather: index of its first GatherPixel; block: -1
    int32_t sourceBytes;    // gather: readable bytes from `source`
    uint8_t darken;         // block only
};

struct RowPlan {
    static constexpr int32_t kMaxRuns = 256;
    static constexpr int32_t kMaxGather = 1024;

    int32_t runCount = 0;
    int32_t gatherCount = 0;
    RowRun runs[kMaxRuns];
    GatherPixel gather[kMaxGather];

    int32_t RunsLeft() const { return kMaxRuns - runCount; }
    int32_t GatherLeft() const { return kMaxGather - gatherCount; }

    // A block run; joins the previous block when both its source and its
    // output continue it with the same darkening.
    bool AddBlock(const uint8_t* source, int32_t outByte, int32_t pixels, uint8_t darken);

    // One gather pixel at outByte; joins the previous gather run when that
    // ends just before outByte and reads the same span.
    bool AddGather(const uint8_t* spanSource, int32_t spanBytes, int32_t outByte, int32_t sourceByte,
                   uint8_t darken);
};

// Draws every run of `plan` into out + rowOffset, reading source + rowOffset.
void DrawRuns(const RowPlan& plan, uint8_t* out, ptrdiff_t rowOffset);

}  // namespace quadroll
