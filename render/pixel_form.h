// pixel_form.h - the two pixel forms the renderer draws, and one kernel
// set's kernels for one of them.
//
// 3-byte pixels: the editor's pictures, the three bytes treated alike.
// 4-byte pixels: R, G, B, A in memory, as frei0r, OBS and the browser hold
// them. The colour bytes come out exactly as the 3-byte form draws them;
// every output pixel's fourth byte is 0xFF, whatever the sources hold
// there, and no darkening touches it.
// 4-byte pixels, alpha kept: the same colour bytes, and every output
// pixel's fourth byte that of the source pixel whose colour it shows. The
// roll moves whole pixels, so one pass that carries the fourth byte along
// gives each pixel the alpha of the pixel it shows.
//
// The geometry, the phases and the plans are one copy for both: they work
// in pixels and lines, and turn a pixel into bytes only through
// pixelBytes. What differs is left to the kernels a PixelKernels names: a
// 3-byte copy is a memcpy, and so is one that keeps the alpha; a 4-byte
// one sets the fourth bytes as it goes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/kernel_set.h"

namespace quadroll {

struct PixelKernels {
    int32_t pixelBytes;      // 3 or 4
    DarkenKernel darken;     // 3: nonzero amounts; 4: any amount, 0 copies
    GatherKernel gather;
    MirrorKernel mirror;
    ShuffleKernel shuffle;   // null for the 4-byte form: a gather moves a
    WideShuffleKernel wideShuffle;  // 4-byte pixel in one load and store
    StreamKernel stream;     // null: frames never stream
    FenceKernel streamFence;
    // amount 0 is a memcpy (3-byte form). The 4-byte forms copy through
    // their darken kernel: glibc's memcpy of such rows (rep movsb here) took
    // a kept-alpha 1080p frame from 0.59 to 1.9 ms back to back.
    bool copiesWhole;
    DarkenPairKernel darkenPair = nullptr;  // 4-byte form only; null: rows one at a time
};

// `set`'s kernels for pixels of pixelBytes (3 or 4) bytes; keepAlpha
// (4 only) for the form that keeps the fourth bytes.
PixelKernels KernelsFor(const KernelSet& set, int32_t pixelBytes, bool keepAlpha = false);

// dst[0 .. bytes) from src, whole pixels: each byte minus amount, floored
// at 0 (amount 0 copies), and in the 4-byte form every fourth byte 0xFF
// (or the source's, alpha kept).
void DarkenBytes(const PixelKernels& kernels, uint8_t* dst, const uint8_t* src, ptrdiff_t bytes, uint8_t amount);

// GatherPixel::amount4 for a darkening: in every byte of a 3-byte pixel,
// in the three colour bytes (memory order) of a 4-byte one.
uint32_t GatherAmount(int32_t pixelBytes, uint8_t darken);

}  // namespace quadroll
