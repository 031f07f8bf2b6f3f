// kernel_set.h - the one place where the kernels are chosen.
//
// A KernelSet names one kernel for each job the renderer hands to a kernel.
// Every set computes the same bytes; they differ only in the instructions
// they need. KernelSets() lists every set this build has, plainest first,
// the portable one always first. KernelSetFor(features) is the last set
// whose needs the features cover.
//
// RenderFrame and RollPiece each take ActiveKernelSet() once and hand it to
// everything they draw with (a RowPlan keeps the set it was made for), so
// no call mixes two sets, and a plan holds shuffle runs only where its set
// has a shuffle kernel.
//
// Each set has kernels for both pixel forms (render/pixel_form.h); the
// tests run every set in both.
//
// Adding a set: its kernels in a file of their own built with the
// instruction set's flag (render/CMakeLists.txt), its feature bit in
// cpu_features.h, and one line in the table of kernel_set.cpp. The tests
// run every set of the table against the literal renderer by themselves.
#pragma once

#include <cstdint>
#include <span>

#include "render/cpu_features.h"
#include "render/gather_pixels.h"
#include "render/mirror_pixels.h"
#include "render/saturating_subtract.h"
#include "render/shuffle_pixels.h"
#include "render/stream_bytes.h"

namespace quadroll {

struct KernelSet {
    const char* name;
    uint32_t needs;         // kCpu* bits
    DarkenKernel darken;    // blocks darkened by a nonzero amount
    GatherKernel gather;    // scattered pixels
    MirrorKernel mirror;    // the back side, stepping back a pixel at a time
    ShuffleKernel shuffle;  // pixels in 16-byte groups; null: no shuffle runs
    // Where not null, a plan cuts its shuffle runs into 64-byte groups for
    // this kernel instead of 16-byte ones for `shuffle`.
    WideShuffleKernel wideShuffle;
    StreamKernel stream;    // output past the caches; null: frames never stream
    FenceKernel streamFence;
    // The 4-byte form's kernels (render/pixel_form.h): blocks at any
    // darkening, copies included, since each sets the fourth byte;
    // scattered pixels; the back side; output past the caches (null
    // exactly where `stream` is).
    DarkenKernel darken4;
    GatherKernel gather4;
    MirrorKernel mirror4;
    StreamKernel stream4;
};

std::span<const KernelSet> KernelSets();

const KernelSet& KernelSetFor(uint32_t features);

inline const KernelSet& ActiveKernelSet() { return KernelSetFor(CpuFeatures()); }

}  // namespace quadroll
