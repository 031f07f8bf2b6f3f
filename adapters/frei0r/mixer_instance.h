// mixer_instance.h - one frei0r instance: a frame size, its settings and the
// three pictures the module renders in.
//
// Create allocates every buffer the instance will use; Render allocates
// nothing and keeps nothing from one frame to the next, so a host may ask
// for frames in any order and repeat them. The settings are what the host
// last set. An instance serves one thread at a time (the frei0r rule); a host
// that renders in parallel builds one instance per thread.
//
// Sizes: a zero width or height gives an instance that draws nothing. A size
// whose picture cannot be addressed the way the editor addresses it (stride
// x height beyond 2^31 - 1 bytes) or cannot be allocated gives no instance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "adapters/frei0r/mixer_params.h"
#include "host/quadroll_plugin.h"

namespace quadroll_frei0r {

class MixerInstance {
public:
    // nullptr when the size is unusable or memory runs out; never throws.
    static std::unique_ptr<MixerInstance> Create(uint32_t width, uint32_t height);

    MixerSettings& settings() { return settings_; }
    const MixerSettings& settings() const { return settings_; }

    // One frame: from (first input) and to (second input) are width x height
    // RGBA frames, top line first; out receives the rendered frame with
    // alpha 0xFF. Any of the three may be the same buffer. With a null
    // pointer among them nothing is read or written. Frames of another size
    // than the instance's cannot be detected (frei0r passes no size).
    void Render(const uint32_t* from, const uint32_t* to, uint32_t* out);

private:
    MixerInstance(uint32_t width, uint32_t height);

    uint32_t width_;
    uint32_t height_;
    MixerSettings settings_;
    uint8_t header_[PICTURE_HEADER_SIZE] = {};  // a BITMAPINFOHEADER; the module reads its width
    std::vector<uint8_t> from_, to_, out_;
};

}  // namespace quadroll_frei0r
