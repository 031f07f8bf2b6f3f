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
// Each set has kernels for every pixel form (render/pixel_form.h); the
// tests run every set in each.
//
// Adding a set: its kernels in a file of their own built with the
// instruction set's flag (render/CMakeLists.txt), its feature bit in
// cpu_features.h, and one entry in the table of kernel_set.cpp: the set
// below it plus the kernels it brings, named by field. The tests run every
// set of the table against the literal renderer by themselves.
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

// Every field left out of a set's initialiser is null: no kernel for that
// job (a null darken, gather or mirror appears only in a set's own part,
// see kernel_set.cpp, never in a finished set).
struct KernelSet {
    const char* name = nullptr;
    uint32_t needs = 0;                // kCpu* bits
    DarkenKernel darken = nullptr;     // blocks darkened by a nonzero amount
    GatherKernel gather = nullptr;     // scattered pixels
    MirrorKernel mirror = nullptr;     // the back side, stepping back a pixel at a time
    ShuffleKernel shuffle = nullptr;   // pixels in 16-byte groups; null: no shuffle runs
    // Where not null, a plan cuts its shuffle runs into 64-byte groups for
    // this kernel instead of 16-byte ones for `shuffle`.
    WideShuffleKernel wideShuffle = nullptr;
    StreamKernel stream = nullptr;     // output past the caches; null: frames never stream
    FenceKernel streamFence = nullptr;
    // The 4-byte form's kernels (render/pixel_form.h): blocks at any
    // darkening, copies included, since each sets the fourth byte;
    // scattered pixels; the back side; output past the caches (null
    // exactly where `stream` is).
    DarkenKernel darken4 = nullptr;
    GatherKernel gather4 = nullptr;
    MirrorKernel mirror4 = nullptr;
    StreamKernel stream4 = nullptr;
    // The same for 4-byte pixels whose fourth byte is kept: each output
    // pixel's is its source pixel's.
    DarkenKernel darken4Alpha = nullptr;
    GatherKernel gather4Alpha = nullptr;
    MirrorKernel mirror4Alpha = nullptr;
    StreamKernel stream4Alpha = nullptr;
    // Where not null, the moving quarter's rows are drawn two at a time,
    // their blocks by this kernel (the 4-byte form that sets the fourth
    // bytes only; a set that fetches ahead has none).
    DarkenPairKernel darkenPair4 = nullptr;
};

std::span<const KernelSet> KernelSets();

const KernelSet& KernelSetFor(uint32_t features);

inline const KernelSet& ActiveKernelSet() { return KernelSetFor(CpuFeatures()); }

}  // namespace quadroll
