// cpu_path.h - the transition drawn by the processor: both textures staged
// and mapped, the frame drawn by cpu_frame.h, uploaded and put on the
// canvas texel for texel (by OBS's default effect where ours did not
// compile). Slower than the GPU path (two read-backs and an
// upload a frame); it serves where the effect cannot run and as a second
// opinion in the tests.
//
// Runs in OBS's graphics context. Only 8-bit pictures (GS_RGBA) of the
// canvas's size can be drawn this way; Draw returns false for any other
// and draws nothing.
#pragma once

#include <obs-module.h>

#include <vector>

#include "adapters/obs/cpu_frame.h"
#include "adapters/obs/roll_effect.h"

namespace quadroll_obs {

class CpuPath {
  public:
    CpuPath() = default;
    ~CpuPath();
    CpuPath(const CpuPath&) = delete;
    CpuPath& operator=(const CpuPath&) = delete;

    bool Draw(RollEffect& effect, gs_texture_t* a, gs_texture_t* b, uint32_t cx, uint32_t cy, bool vertical,
              bool reverse, float t, const quadroll::RgbaOptions& options = {});

  private:
    bool Fit(uint32_t cx, uint32_t cy);

    uint32_t cx_ = 0, cy_ = 0;
    gs_stagesurf_t *stageA_ = nullptr, *stageB_ = nullptr;
    gs_texture_t* out_ = nullptr;
    std::vector<uint8_t> frame_;
    CpuFrame draw_;
};

}  // namespace quadroll_obs
