/*
 * Builds one output row as a list of runs, recasts its gather runs for faster kernels, and draws
 * the list on any row by adding one byte offset to its pointers. The Add functions fill gather and
 * amounts side by side, so a run's `first` finds its pixels in both, in amounts times the pixel
 * size. FindShuffles and then FindMirrors rebuild the run list in output order and leave the
 * gather entries where they are. Drawing only reads the finished plan and sends each run to its
 * kernel, straight into the output or through a RowWriter's buffer.
 */
#include "render/row_runs.h"

#include <cstring>

#include "render/pixel_rows.h"
#include "render/row_writer.h"

namespace quadroll {

// The join is tried before the capacity check, so a full plan still accepts a block that continues
// its last one. With 3-byte pixels, a block of 10 at outByte 30 ends at byte 60; 10 more at
// outByte 60, read from 30 bytes further on and darkened alike, make it a block of 20. An empty
// block counts as added.
bool RowPlan::AddBlock(const uint8_t* source, int32_t outByte, int32_t pixels, uint8_t darken) {
    if (pixels <= 0) return true;
    if (runCount > 0) {
        RowRun& last = runs[runCount - 1];
        const int32_t bytes = PixelBytes() * last.pixels;
        if (last.kind == RunKind::kBlock && last.darken == darken && last.outByte + bytes == outByte &&
            last.source + bytes == source) {
            last.pixels += pixels;
            last.fetchEnd = PixelBytes() * last.pixels;
            return true;
        }
    }
    if (runCount == kMaxRuns) return false;
    runs[runCount++] =
        RowRun{source, outByte, pixels, -1, 0, 0, 0, PixelBytes() * pixels, darken, RunKind::kBlock, false};
    return true;
}

bool RowPlan::AddGather(const uint8_t* spanSource, int32_t spanBytes, int32_t outByte, int32_t sourceByte,
                        uint8_t darken) {
    return AddGathers(spanSource, spanBytes, outByte, sourceByte, 1, darken);
}

// Both capacity checks come before the first change to the plan, which is what makes a refusal
// leave it as it was. Joining needs only the same span and adjoining output: the darkening is kept
// per pixel, so it may differ within a run.
bool RowPlan::AddGathers(const uint8_t* spanSource, int32_t spanBytes, int32_t outByte, int32_t sourceByte,
                         int32_t pixels, uint8_t darken) {
    if (pixels <= 0) return true;
    if (pixels > kMaxGather - gatherCount) return false;
    const int32_t size = PixelBytes();
    bool joined = false;
    if (runCount > 0) {
        RowRun& last = runs[runCount - 1];
        joined =
            last.kind == RunKind::kGather && last.source == spanSource && last.outByte + size * last.pixels == outByte;
        if (joined) last.pixels += pixels;
    }
    if (!joined) {
        if (runCount == kMaxRuns) return false;
        runs[runCount++] = RowRun{spanSource, outByte, pixels, gatherCount, spanBytes, 0, sourceByte, sourceByte,
                                  0, RunKind::kGather, false};
    }
    RowRun& run = runs[runCount - 1];
    const int32_t lastByte = sourceByte + size * (pixels - 1);
    // The sources ascend within one call, so testing the last pixel covers the others. In a span
    // of 300 bytes a 3-byte pixel at 297 has no fourth byte to read (297 + 4 > 300), while one at
    // 294 has. One such pixel makes the whole run narrow.
    if (lastByte + 4 > spanBytes) run.narrow = true;
    if (sourceByte < run.fetchFrom) run.fetchFrom = sourceByte;
    if (lastByte + size > run.fetchEnd) run.fetchEnd = lastByte + size;
    // The darkening is stored twice because the kernels take it from different places: the gather
    // kernel from the GatherPixel, the mirror kernel and the shuffle groups from the bytes in
    // amounts.
    const uint32_t amount4 = GatherAmount(size, darken);
    uint8_t* amount = amounts + size * gatherCount;
    for (int32_t i = 0; i < pixels; ++i, amount += size) {
        gather[gatherCount + i] = GatherPixel{sourceByte + size * i, amount4};
        std::memcpy(amount, &amount4, static_cast<size_t>(size));
    }
    gatherCount += pixels;
    return true;
}

// Works the range out afresh, since a run cut from a larger one reads only part of what that one
// read. Starting from an empty range turned inside out (from at the span's end, end at 0) lets the
// first pixel or group set both bounds. A shuffle counts whole windows, because its kernel loads
// them whole: loads at 0 and 40 with a 16-byte window give [0, 56).
void RowPlan::SetFetch(RowRun& run) const {
    const int32_t size = PixelBytes();
    int32_t from = 0, end = size * run.pixels;
    if (run.kind == RunKind::kGather || run.kind == RunKind::kMirror) {
        from = run.sourceBytes;
        end = 0;
        for (int32_t i = 0; i < run.pixels; ++i) {
            const int32_t s = gather[run.first + i].sourceByte;
            if (s < from) from = s;
            if (s + size > end) end = s + size;
        }
    } else if (run.kind == RunKind::kShuffle) {
        from = run.sourceBytes;
        end = 0;
        const bool wide = kernels.wideShuffle != nullptr;
        const int32_t window = wide ? 64 : 16;
        for (int32_t g = 0; g < run.groups; ++g) {
            const int32_t load = wide ? wideGroups[run.first + g].Load() : groups[run.first + g].Load();
            if (load < from) from = load;
            if (load + window > end) end = load + window;
        }
    }
    run.fetchFrom = from;
    run.fetchEnd = end;
}

// Rebuilds the run list in `split` and copies it back. The amounts behind the last gather pixel
// have never been written, so they are cleared first; the array's 16 bytes of slack keep that in
// bounds even when the plan is full.
void RowPlan::FindMirrors() {
    const int32_t size = PixelBytes();
    // The vectors read up to 16 bytes from a pixel's amounts.
    std::memset(amounts + size * gatherCount, 0, 16);
    RowRun split[kMaxRuns];
    int32_t count = 0;
    // Appends pixels [i, j) of gather run `run` as one run of `kind`, joined
    // to a gather run just before it where both are gathers.
    auto append = [&](const RowRun& run, int32_t i, int32_t j, RunKind kind) {
        // Short stretches arrive here one pixel at a time; without joining, each would use up a
        // run. The entries must also adjoin in gather, since a run stores only its first index and
        // its length.
        if (kind == RunKind::kGather && count > 0) {
            RowRun& last = split[count - 1];
            if (last.kind == RunKind::kGather && last.source == run.source && last.first + last.pixels == run.first + i &&
                last.outByte + size * last.pixels == run.outByte + size * i) {
                last.pixels += j - i;
                SetFetch(last);
                return;
            }
        }
        // The part inherits the span and the narrow flag of the whole run. At worst the flag is
        // stricter than the part needs, which costs speed but no correctness.
        RowRun part = run;
        part.outByte = run.outByte + size * i;
        part.first = run.first + i;
        part.pixels = j - i;
        part.kind = kind;
        SetFetch(part);
        split[count++] = part;
    };
    for (int32_t r = 0; r < runCount; ++r) {
        const RowRun& run = runs[r];
        if (run.kind != RunKind::kGather) {
            split[count++] = run;
            continue;
        }
        // Each later run needs at least one place. With 10 of them left, splitting stops once
        // count reaches 245 (245 + 2 + 10 > 256), and what remains of this run goes in as a single
        // gather.
        const int32_t later = runCount - r - 1;  // runs still to be copied
        int32_t i = 0;
        while (i < run.pixels) {
            // Room for this part, a gathered rest and every later run.
            if (count + 2 + later > kMaxRuns) {
                append(run, i, run.pixels, RunKind::kGather);
                break;
            }
            // Finds the longest stretch from i on in which each source lies exactly one pixel
            // before the last: with 3-byte pixels 121, 118, 115 and so on down to 100 are eight,
            // just enough for a mirror. A repeated or skipped source ends the stretch.
            int32_t j = i + 1;
            while (j < run.pixels &&
                   gather[run.first + j].sourceByte == gather[run.first + j - 1].sourceByte - size) {
                ++j;
            }
            if (j - i >= kMinMirror) {
                append(run, i, j, RunKind::kMirror);
            } else {
                // Gives up one pixel only and scans again from the next. A stretch of five thus
                // becomes five appends, which the join above turns back into one gather.
                j = i + 1;
                append(run, i, j, RunKind::kGather);
            }
            i = j;
        }
    }
    std::memcpy(runs, split, sizeof(RowRun) * static_cast<size_t>(count));
    runCount = count;
}

// The wide kernel is preferred when the set has both. SetFetch, DrawBand and StreamBand repeat
// this same test, and all must agree: the two group arrays share one union, so the wrong choice
// would read groups of the other type.
void RowPlan::FindShuffles() {
    // Shuffle kernels exist for 3-byte pixels only (pixel_form.h), so the
    // groups below are cut in 3-byte pixels.
    if (runCount == 0 || PixelBytes() != 3) return;
    if (kernels.wideShuffle != nullptr) {
        CutShuffles<WideShuffleGroup, 64, kWideGroupPixels, 0>(wideGroups, kMaxWideGroups);
    } else if (kernels.shuffle != nullptr) {
        CutShuffles<ShuffleGroup, 16, kGroupPixels, 15>(groups, kMaxGroups);
    }
}

// Cuts each gather run greedily from its start: a group takes pixels until the next would not fit
// the window or the group is full. When the pool or the plan's end stops the cutting, the pixels
// left over stay a gather run behind the shuffle run.
template <typename Group, int32_t kWindow, int32_t kPixels, int32_t kPast>
void RowPlan::CutShuffles(Group* pool, int32_t poolSize) {
    // The plan must cover one stretch of bytes in order, so that what a
    // group's store writes past it is written again afterwards.
    if constexpr (kPast > 0) {
        for (int32_t r = 1; r < runCount; ++r) {
            if (runs[r].outByte != runs[r - 1].outByte + 3 * runs[r - 1].pixels) return;
        }
    }
    const int32_t planEnd = runs[runCount - 1].outByte + 3 * runs[runCount - 1].pixels;
    RowRun split[kMaxRuns];
    int32_t count = 0;
    for (int32_t r = 0; r < runCount; ++r) {
        const RowRun& run = runs[r];
        // Room for the shuffle run, a gathered rest and every later run.
        if (run.kind != RunKind::kGather || run.sourceBytes < kWindow || run.sourceBytes > kMaxGroupSpanBytes ||
            count + 2 + (runCount - r - 1) > kMaxRuns) {
            split[count++] = run;
            continue;
        }
        const GatherPixel* pixels = gather + run.first;
        const int32_t firstGroup = groupCount;
        int32_t i = 0;
        // With kPast 15 a group must start at least 16 bytes before the plan's end. For a plan
        // ending at byte 300 and a run starting at 0, pixel 94 may still start a group (282 + 16 =
        // 298), pixel 95 may not (285 + 16 = 301).
        while (i < run.pixels && groupCount < poolSize && run.outByte + 3 * i + kPast + 1 <= planEnd) {
            int32_t low = pixels[i].sourceByte, high = low;
            int32_t j = i + 1;
            // Tracks the lowest and highest source, so the order of the sources does not matter.
            // In a 16-byte window, sources 60 down to 48 span 60 + 3 - 48 = 15 bytes and fit; 45
            // would make it 18 and starts the next group.
            for (; j < run.pixels && j - i < kPixels; ++j) {
                const int32_t s = pixels[j].sourceByte;
                const int32_t l = s < low ? s : low, h = s > high ? s : high;
                if (h + 3 - l > kWindow) break;
                low = l;
                high = h;
            }
            Group& group = pool[groupCount++];
            // Near the span's end the window ends with it instead.
            const int32_t load = low + kWindow <= run.sourceBytes ? low : run.sourceBytes - kWindow;
            const int32_t bytes = 3 * (j - i);
            // The window's start sits above the low eight bits, the group's output bytes in them:
            // load 48 with 15 bytes is 48 x 256 + 15 = 12303.
            group.where = static_cast<uint32_t>(load) << 8 | static_cast<uint32_t>(bytes);
            // Only the first 3 x (j - i) entries are filled below. The others keep 0x80, which is
            // no position in the window, and a darkening of 0, so nothing left in the
            // uninitialised pool reaches a kernel.
            std::memset(group.order, 0x80, kWindow);
            std::memset(group.amounts, 0, kWindow);
            for (int32_t q = 0; q < j - i; ++q) {
                // Positions count from load, which may lie below the lowest source. In a span of
                // 100 bytes with a 16-byte window, a group whose lowest source is 90 loads from
                // 84, and that pixel's order bytes are 6, 7, 8. The span is at least one window
                // long, so load is never negative.
                const int32_t at = pixels[i + q].sourceByte - load;
                for (int32_t b = 0; b < 3; ++b) group.order[3 * q + b] = static_cast<uint8_t>(at + b);
            }
            std::memcpy(group.amounts, amounts + 3 * (run.first + i), static_cast<size_t>(bytes));
            i = j;
        }
        // If no group could be made, i is still 0 and the run passes on whole as the rest below.
        if (i > 0) {
            RowRun part = run;
            part.kind = RunKind::kShuffle;
            part.pixels = i;
            part.first = firstGroup;
            part.groups = groupCount - firstGroup;
            SetFetch(part);
            split[count++] = part;
        }
        if (i < run.pixels) {
            RowRun rest = run;
            rest.outByte = run.outByte + 3 * i;
            rest.first = run.first + i;
            rest.pixels = run.pixels - i;
            SetFetch(rest);
            split[count++] = rest;
        }
    }
    std::memcpy(runs, split, sizeof(RowRun) * static_cast<size_t>(count));
    runCount = count;
}

void FetchLines(const uint8_t* p, ptrdiff_t bytes) {
    // One request per 64 bytes, so 1000 bytes take 16. Where __GNUC__ is not defined the loop has
    // no effect, which changes speed only.
    for (ptrdiff_t i = 0; i < bytes; i += 64) {
#if defined(__GNUC__)
        __builtin_prefetch(p + i);
#else
        (void)p;
#endif
    }
}

namespace {

// A gather, mirror or shuffle run whole, straight into the output.
void DrawBand(const RowPlan& plan, const RowRun& run, uint8_t* dst, const uint8_t* span) {
    const PixelKernels& kernels = plan.kernels;
    switch (run.kind) {
        case RunKind::kGather:
            kernels.gather(dst, span, run.sourceBytes, plan.gather + run.first, run.pixels, !run.narrow);
            break;
        case RunKind::kMirror:
            // The first source is enough, as the others step back from it; the darkening comes per
            // byte, hence the index scaled by the pixel size.
            kernels.mirror(dst, span, run.sourceBytes, plan.gather[run.first].sourceByte, run.pixels,
                           plan.amounts + plan.PixelBytes() * run.first);
            break;
        case RunKind::kShuffle:
            // Made only for a set with a shuffle kernel.
            if (kernels.wideShuffle != nullptr) {
                kernels.wideShuffle(dst, span, plan.wideGroups + run.first, run.groups);
            } else {
                kernels.shuffle(dst, span, plan.groups + run.first, run.groups);
            }
            break;
        // Both callers draw blocks themselves, with the darken kernels.
        case RunKind::kBlock:
            break;
    }
}

// The same through a streaming writer's buffer, as many pixels (or whole
// groups) at a time as it has room for.
template <typename Group, typename Kernel>
void StreamGroups(const Group* groups, int32_t groupCount, Kernel kernel, RowWriter& writer, uint8_t* dst,
                  const uint8_t* span) {
    int32_t g = 0;
    while (g < groupCount) {
        uint8_t* space = writer.Space(dst);
        const int32_t room = writer.Room();
        int32_t bytes = 0, count = 0;
        // Takes whole groups only: a room of 100 bytes holds six groups of 15, since a seventh
        // would need 105. The outer loop advances only if Space leaves room for at least one
        // group.
        while (g + count < groupCount && bytes + groups[g + count].Bytes() <= room) {
            bytes += groups[g + count].Bytes();
            ++count;
        }
        kernel(space, span, groups + g, count);
        // Counts the groups' own bytes, not what the last store wrote beyond them; the next pixels
        // drawn start there and overwrite it.
        writer.Drawn(bytes);
        dst += bytes;
        g += count;
    }
}

void StreamBand(const RowPlan& plan, const RowRun& run, RowWriter& writer, uint8_t* dst, const uint8_t* span) {
    const PixelKernels& kernels = plan.kernels;
    const int32_t size = plan.PixelBytes();
    if (run.kind == RunKind::kShuffle) {
        if (kernels.wideShuffle != nullptr) {
            StreamGroups(plan.wideGroups + run.first, run.groups, kernels.wideShuffle, writer, dst, span);
        } else {
            StreamGroups(plan.groups + run.first, run.groups, kernels.shuffle, writer, dst, span);
        }
        return;
    }
    int32_t i = 0;
    while (i < run.pixels) {
        uint8_t* space = writer.Space(dst);
        // Rounds down to whole pixels: a room of 100 bytes takes 33 of 3 bytes. Gathers and
        // mirrors may be cut at any pixel, because each piece starts from its own entries in
        // gather and amounts.
        int32_t n = writer.Room() / size;
        if (n > run.pixels - i) n = run.pixels - i;
        if (run.kind == RunKind::kGather) {
            kernels.gather(space, span, run.sourceBytes, plan.gather + run.first + i, n, !run.narrow);
        } else {
            kernels.mirror(space, span, run.sourceBytes, plan.gather[run.first + i].sourceByte, n,
                           plan.amounts + size * (run.first + i));
        }
        writer.Drawn(size * n);
        dst += size * n;
        i += n;
    }
}

}  // namespace

void DrawRuns(const RowPlan& plan, uint8_t* out, ptrdiff_t rowOffset, ptrdiff_t aheadOffset) {
    uint8_t* row = out + rowOffset;
    for (int32_t r = 0; r < plan.runCount; ++r) {
        const RowRun& run = plan.runs[r];
        const uint8_t* span = run.source + rowOffset;
        uint8_t* dst = row + run.outByte;
        if (aheadOffset != 0) {
            const ptrdiff_t bytes = run.fetchEnd - run.fetchFrom;
            // In a 3-byte plan a run that reads 5760 bytes is cut to its first 1024; in a 4-byte
            // plan one of 7680 bytes is fetched whole.
            const ptrdiff_t limit = plan.PixelBytes() == 4 ? kAheadBytes4 : kAheadBytes;
            FetchLines(span + aheadOffset + run.fetchFrom, bytes < limit ? bytes : limit);
        }
        if (run.kind != RunKind::kBlock) {
            DrawBand(plan, run, dst, span);
        } else {
            DarkenBytes(plan.kernels, dst, span, ptrdiff_t{run.pixels} * plan.PixelBytes(), run.darken);
        }
    }
}

void DrawRunPairs(const RowPlan& plan, uint8_t* out, ptrdiff_t rowOffset, ptrdiff_t pairOffset) {
    uint8_t* row = out + rowOffset;
    for (int32_t r = 0; r < plan.runCount; ++r) {
        const RowRun& run = plan.runs[r];
        const uint8_t* span = run.source + rowOffset;
        uint8_t* dst = row + run.outByte;
        if (run.kind != RunKind::kBlock) {
            // Each run is finished on both rows before the next begins, so the bytes a shuffle
            // writes past its end are overwritten by the later runs on either row.
            DrawBand(plan, run, dst, span);
            DrawBand(plan, run, dst + pairOffset, span + pairOffset);
        } else {
            plan.kernels.darkenPair(dst, span, ptrdiff_t{run.pixels} * plan.PixelBytes(), run.darken, pairOffset);
        }
    }
}

void DrawRuns(const RowPlan& plan, RowWriter& writer, uint8_t* out, ptrdiff_t rowOffset, ptrdiff_t aheadOffset) {
    // Without streaming the runs go straight to the output, after what the
    // writer holds.
    if (!writer.Streams()) {
        // Stores made directly must not overtake bytes the writer still holds, so it is emptied
        // before the row is drawn.
        writer.Finish();
        DrawRuns(plan, out, rowOffset, aheadOffset);
        return;
    }
    uint8_t* row = out + rowOffset;
    for (int32_t r = 0; r < plan.runCount; ++r) {
        const RowRun& run = plan.runs[r];
        const uint8_t* span = run.source + rowOffset;
        uint8_t* dst = row + run.outByte;
        if (run.kind == RunKind::kBlock) {
            // Fetched along the copy.
            writer.Copy(dst, span, ptrdiff_t{run.pixels} * plan.PixelBytes(), run.darken,
                        aheadOffset != 0 ? span + aheadOffset : nullptr);
            continue;
        }
        // Gathers too: their sources are often bytes that no block of the
        // row reads.
        if (aheadOffset != 0) FetchLines(span + aheadOffset + run.fetchFrom, run.fetchEnd - run.fetchFrom);
        StreamBand(plan, run, writer, dst, span);
    }
}

}  // namespace quadroll
