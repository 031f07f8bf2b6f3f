// bench_pictures.h - the pictures of one benchmark thread and the module.
//
// Three pictures of width x rows pixels filled with noise, rows padded to a
// multiple of 4 bytes as hosts lay them out; requests cover the whole
// picture. The module is the built quadroll.so, loaded once per process.
#pragma once

#include <cstdint>
#include <vector>

#include "host/quadroll_plugin.h"

namespace bench {

struct Pictures {
    int32_t width, rows, stride;
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    std::vector<uint8_t> from, to, out;

    Pictures(int32_t width, int32_t rows, uint32_t seed);
    EffRequest Request(float progress, uint32_t effectFlags, uint8_t options);
    size_t RectBytes() const { return static_cast<size_t>(width) * 3 * static_cast<size_t>(rows); }
    // The baseline: the rectangle copied from `from` into `out`, a memcpy
    // per row (one row after another in memory, so the same bytes move as in
    // one memcpy of the block).
    void CopyRectangle();
};

// vxDLLApplyEffect of the built module, or of the one the environment
// variable QUADROLL_MODULE names; exits with a message if missing.
vxDLLApplyEffectFn ApplyEffect();

// vxDLLApplyEffect of the module at `path`, loaded on its own; exits with a
// message if missing.
vxDLLApplyEffectFn LoadApplyEffect(const char* path);

}  // namespace bench
