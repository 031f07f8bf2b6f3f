// row_runs.h - one output row described as runs of pixels, and drawing it.
//
// A plan is made once for a row and then drawn on every row that has the
// same layout: DrawRuns shifts every pointer of the plan by the same byte
// offset (a whole number of strides). Each run fills `pixels` consecutive
// pixels (of the plan's pixel form, render/pixel_form.h: P = 3 or 4 bytes)
// of the output row from byte `outByte` on, in one of four ways, each drawn
// by a kernel of the plan's kernel set (kernel_set.h):
//   block   the P x pixels bytes from `source` on, darkened by `darken`
//           (0 copies them): a copy or the darken kernel;
//   gather  pixel i from source + gather[first + i].sourceByte, darkened by
//           its own amount: scattered pixels, one at a time
//           (render/gather_pixels.h);
//   mirror  a gather whose sources step back one pixel at a time (the back
//           of the roll): several pixels per vector (render/mirror_pixels.h);
//   shuffle a gather cut into groups of pixels whose sources lie within 16
//           bytes, one byte shuffle per group (render/shuffle_pixels.h).
//           Each group's store runs up to 16 bytes on, over bytes that later
//           runs of the same plan write again, so only gathers that end 16
//           bytes or more before the plan's last byte are cut. For a set
//           with a wide shuffle kernel the groups span 64 bytes instead and
//           their stores end with them. 3-byte form only: a 4-byte
//           pixel is one load and store for the gather already.
// Gathered 3-byte pixels read 4 bytes where the fourth still lies in
// source[0 .. sourceBytes), else exactly 3, and a mirror's vector loads stay
// inside that span too, so nothing outside the span a run names is read.
//
// Why the look-ahead: a row of the quarter reads two or three pictures in
// pieces, and the hardware's stream prefetcher starts over on each piece of
// each row. So the bytes each run will read a row or two later are asked
// for meanwhile: in a streaming frame every line of them, a block's along
// its copy (render/stream_bytes.h); otherwise the first kAheadBytes of each
// run (kAheadBytes4 in a 4-byte plan), all at once, which is enough while
// the pictures stay in the cache.
// Every output byte a run covers is written; no other.
//
// The plan is a fixed-size record meant for the stack: it allocates nothing.
// The Add functions return false and add nothing when it is full.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/gather_pixels.h"
#include "render/kernel_set.h"
#include "render/pixel_form.h"
#include "render/shuffle_pixels.h"

namespace quadroll {

enum class RunKind : uint8_t { kBlock, kGather, kMirror, kShuffle };

struct RowRun {
    const uint8_t* source;  // block: first source byte; gather, mirror: span start
    int32_t outByte;        // first output byte, from the plan's row start
    int32_t pixels;         // > 0
    int32_t first;          // gather, mirror: index of its first GatherPixel;
                            // shuffle: of its first ShuffleGroup
    int32_t sourceBytes;    // gather, mirror, shuffle: readable bytes from `source`
    int32_t groups;         // shuffle: how many groups (wide ones for a set
                            // with a wide shuffle kernel)
    int32_t fetchFrom;      // the bytes the run reads, [fetchFrom, fetchEnd)
    int32_t fetchEnd;       // from `source`: what DrawRuns fetches ahead
    uint8_t darken;         // block only
    RunKind kind;
    bool narrow;            // gather: some pixel may read only 3 bytes
};

struct RowPlan {
    static constexpr int32_t kMaxRuns = 256;
    static constexpr int32_t kMaxGather = 1024;
    // Mirrors that short are left to the pixel-by-pixel gather.
    static constexpr int32_t kMinMirror = 8;
    static constexpr int32_t kMaxGroups = 512;
    // The wide groups share the narrow ones' room.
    static constexpr int32_t kMaxWideGroups =
        static_cast<int32_t>(kMaxGroups * sizeof(ShuffleGroup) / sizeof(WideShuffleGroup));

    // The plan is made for one kernel set and pixel form and drawn with
    // them.
    explicit RowPlan(const KernelSet& kernelSet, int32_t pixelBytes = 3)
        : kernels(KernelsFor(kernelSet, pixelBytes)) {}
    explicit RowPlan(const PixelKernels& pixelKernels) : kernels(pixelKernels) {}

    PixelKernels kernels;
    int32_t PixelBytes() const { return kernels.pixelBytes; }
    int32_t runCount = 0;
    int32_t gatherCount = 0;
    int32_t groupCount = 0;
    RowRun runs[kMaxRuns];
    GatherPixel gather[kMaxGather];
    // Each gather pixel's darkening once per byte (0 for a fourth byte),
    // for the mirror's vectors; 16 bytes of slack for the last vector.
    uint8_t amounts[4 * kMaxGather + 16];
    union {
        ShuffleGroup groups[kMaxGroups];              // a set without a wide shuffle kernel
        WideShuffleGroup wideGroups[kMaxWideGroups];  // a set with one
    };

    void Clear() {
        runCount = 0;
        gatherCount = 0;
        groupCount = 0;
    }
    int32_t RunsLeft() const { return kMaxRuns - runCount; }
    int32_t GatherLeft() const { return kMaxGather - gatherCount; }

    // A block run; joins the previous block when both its source and its
    // output continue it with the same darkening.
    bool AddBlock(const uint8_t* source, int32_t outByte, int32_t pixels, uint8_t darken);

    // One gather pixel at outByte; joins the previous gather run when that
    // ends just before outByte and reads the same span.
    bool AddGather(const uint8_t* spanSource, int32_t spanBytes, int32_t outByte, int32_t sourceByte,
                   uint8_t darken);
    // `pixels` gather pixels at once, their sources one after another from
    // sourceByte on, all darkened alike; all or nothing.
    bool AddGathers(const uint8_t* spanSource, int32_t spanBytes, int32_t outByte, int32_t sourceByte,
                    int32_t pixels, uint8_t darken);

    // Cuts the gather runs into shuffle runs, as far as the plan has room,
    // where the plan's kernel set has a shuffle kernel; does nothing
    // elsewhere. Call once,
    // after the last Add and before FindMirrors, which then takes what is
    // left. Drawing is exact with or without either, in either order.
    void FindShuffles();

    // Splits the stretches of gather runs that step back one pixel at a time
    // into mirror runs, as far as the plan has room. Call once, after the
    // last Add and before drawing.
    void FindMirrors();

  private:
    // Sets run.fetchFrom and run.fetchEnd from what its kind reads.
    void SetFetch(RowRun& run) const;
    // FindShuffles for groups of `Group` over a kWindow-byte window; a
    // group's store runs up to kPast bytes past it.
    template <typename Group, int32_t kWindow, int32_t kPixels, int32_t kPast>
    void CutShuffles(Group* pool, int32_t poolSize);
};

class RowWriter;

// Draws every run of `plan` at out + rowOffset through `writer`
// (render/row_writer.h), reading source + rowOffset; the caller finishes
// the writer. When aheadOffset is not 0, the bytes each run will read at
// source + aheadOffset are fetched toward the cache meanwhile: all of
// them where the writer streams (a block's along its copy), else each
// run's first kAheadBytes; the caller passes it only where that row lies
// inside the pictures.
void DrawRuns(const RowPlan& plan, RowWriter& writer, uint8_t* out, ptrdiff_t rowOffset, ptrdiff_t aheadOffset);

// The same by ordinary stores and without a writer: a frame that does not
// stream, one call and one branch a run.
void DrawRuns(const RowPlan& plan, uint8_t* out, ptrdiff_t rowOffset, ptrdiff_t aheadOffset = 0);

// The same on two rows at once, at out + rowOffset and out + rowOffset +
// pairOffset (a whole number of strides, reading source + each): blocks by
// the plan's pair kernel (render/saturating_subtract.h), which the plan's
// kernels must have, the other runs row by row. Nothing is fetched ahead:
// the sets with a pair kernel have no way to.
void DrawRunPairs(const RowPlan& plan, uint8_t* out, ptrdiff_t rowOffset, ptrdiff_t pairOffset);

// Asks for every line of the `bytes` from p on to be fetched toward the
// cache; never reads them now and never faults. p .. p + bytes must lie in
// one picture.
void FetchLines(const uint8_t* p, ptrdiff_t bytes);

// How much of a gather's source bytes a frame that keeps its output in the
// cache fetches ahead: more only competes with the copies.
constexpr ptrdiff_t kAheadBytes = 1024;
// The same for a 4-byte plan: whole runs up to a 1080p row. Its pictures
// are a third larger, no longer stay in the cache at 1920x1080, and its
// plans' frames measured 0.05-0.08 of a memcpy faster at 1280x720 and
// 1920x1080 fetching this much (the row roll's pieces were no better).
constexpr ptrdiff_t kAheadBytes4 = 8192;

}  // namespace quadroll
