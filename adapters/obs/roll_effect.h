// roll_effect.h - the effect file four_piece_roll.effect, its parameters
// and the line table texture: the GPU path of the transition, and the
// texel-for-texel copy the CPU path puts its frame on the canvas with.
//
// Every call runs in OBS's graphics context. Draw and DrawCopy draw a
// cx x cy sprite into the current render target; blending and the
// framebuffer's sRGB encoding are the caller's to switch off.
#pragma once

#include <obs-module.h>

#include "adapters/obs/texture_frame.h"

namespace quadroll_obs {

class RollEffect {
  public:
    // Loads the effect from the module's data folder; Ready() says whether
    // it compiled.
    RollEffect();
    ~RollEffect();
    RollEffect(const RollEffect&) = delete;
    RollEffect& operator=(const RollEffect&) = delete;

    bool Ready() const { return effect_ != nullptr; }

    // Textures a and b (the picture the transition starts from and the one
    // it ends on) gathered as `frame` says, its line table `table` holding
    // `capacity` texels of 4 bytes.
    void Draw(gs_texture_t* a, gs_texture_t* b, const TextureFrame& frame, const uint8_t* table, int32_t capacity,
              uint32_t cx, uint32_t cy);

    // `picture` put on the target texel for texel.
    void DrawCopy(gs_texture_t* picture, uint32_t cx, uint32_t cy);

  private:
    gs_effect_t* effect_ = nullptr;
    gs_eparam_t *imageA_ = nullptr, *imageB_ = nullptr, *lineTable_ = nullptr, *canvasSize_ = nullptr;
    gs_eparam_t *quarter_ = nullptr, *area0_ = nullptr, *area1_ = nullptr;
    gs_eparam_t *baseIsB_ = nullptr, *revealedIsB_ = nullptr, *linesAreColumns_ = nullptr, *keepAlpha_ = nullptr;
    gs_texture_t* table_ = nullptr;
    int32_t tableWidth_ = 0;
};

}  // namespace quadroll_obs
