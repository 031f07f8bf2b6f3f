/*
 * Draws a roll frame by reading both pictures back from the GPU, rendering in memory and uploading
 * the result. Draw checks the textures, has Fit size the resources, then maps, renders, unmaps and
 * uploads in that order. The surfaces, output texture and frame_ share one size and are rebuilt
 * only when the canvas changes or a creation failed.
 */
#include "adapters/obs/cpu_path.h"

namespace quadroll_obs {

namespace {

bool Drawable(gs_texture_t* t, uint32_t cx, uint32_t cy) {
    return t != nullptr && gs_texture_get_color_format(t) == GS_RGBA && gs_texture_get_width(t) == cx &&
           gs_texture_get_height(t) == cy;
}

}  // namespace

CpuPath::~CpuPath() {
    obs_enter_graphics();
    gs_stagesurface_destroy(stageA_);
    gs_stagesurface_destroy(stageB_);
    gs_texture_destroy(out_);
    obs_leave_graphics();
}

// A failed creation stores size 0, so the next call with a real size misses the early return and
// tries again.
bool CpuPath::Fit(uint32_t cx, uint32_t cy) {
    if (cx == cx_ && cy == cy_ && out_ != nullptr) return true;
    gs_stagesurface_destroy(stageA_);
    gs_stagesurface_destroy(stageB_);
    gs_texture_destroy(out_);
    stageA_ = gs_stagesurface_create(cx, cy, GS_RGBA);
    stageB_ = gs_stagesurface_create(cx, cy, GS_RGBA);
    out_ = gs_texture_create(cx, cy, GS_RGBA, 1, nullptr, GS_DYNAMIC);
    // Packed rows: 1920 x 1080 takes 1920 * 1080 * 4 = 8294400 bytes.
    frame_.assign(static_cast<size_t>(cx) * cy * 4, 0);
    const bool ok = stageA_ != nullptr && stageB_ != nullptr && out_ != nullptr;
    cx_ = ok ? cx : 0;
    cy_ = ok ? cy : 0;
    return ok;
}

bool CpuPath::Draw(RollEffect& effect, gs_texture_t* a, gs_texture_t* b, uint32_t cx, uint32_t cy, bool vertical,
                   bool reverse, float t, const quadroll::RgbaOptions& options) {
    if (!Drawable(a, cx, cy) || !Drawable(b, cx, cy) || !Fit(cx, cy)) return false;
    gs_stage_texture(stageA_, a);
    gs_stage_texture(stageB_, b);
    uint8_t *pa = nullptr, *pb = nullptr;
    uint32_t la = 0, lb = 0;
    const bool mappedA = gs_stagesurface_map(stageA_, &pa, &la);
    const bool mappedB = gs_stagesurface_map(stageB_, &pb, &lb);
    if (mappedA && mappedB) {
        const RgbaPlane out{frame_.data(), static_cast<ptrdiff_t>(cx) * 4};
        // la and lb are the mapped line sizes, which may exceed cx * 4; CpuFrame then packs that
        // picture to the output's stride.
        draw_.Draw({pa, la}, {pb, lb}, out, static_cast<int32_t>(cx), static_cast<int32_t>(cy), vertical, reverse,
                      t, options);
    }
    // Each surface is unmapped only if its own map succeeded, even when the other one failed.
    if (mappedA) gs_stagesurface_unmap(stageA_);
    if (mappedB) gs_stagesurface_unmap(stageB_);
    if (!mappedA || !mappedB) return false;
    gs_texture_set_image(out_, frame_.data(), cx * 4, false);
    if (effect.Ready()) {
        effect.DrawCopy(out_, cx, cy);
    } else {
        // Without the effect: OBS's own drawing of a texture, 1:1.
        gs_effect_t* copy = obs_get_base_effect(OBS_EFFECT_DEFAULT);
        gs_effect_set_texture(gs_effect_get_param_by_name(copy, "image"), out_);
        while (gs_effect_loop(copy, "Draw")) gs_draw_sprite(out_, 0, cx, cy);
    }
    return true;
}

}  // namespace quadroll_obs
