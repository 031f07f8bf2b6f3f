/*
 * Wraps the effect that gathers a frame from both pictures on the GPU. The constructor compiles it
 * and looks up its parameters once; Draw then uploads the line table, sets the parameters and runs
 * the Roll technique, while DrawCopy runs Copy for a finished picture. Both draws need a compiled
 * effect, so callers ask Ready() first.
 */
#include "adapters/obs/roll_effect.h"

#include <graphics/vec2.h>
#include <graphics/vec4.h>

namespace quadroll_obs {

namespace {

void SetBox(gs_eparam_t* param, const PixelBox& box) {
    vec4 v;
    vec4_set(&v, box.x0, box.y0, box.x1, box.y1);
    gs_effect_set_vec4(param, &v);
}

void SetSize(gs_eparam_t* param, uint32_t cx, uint32_t cy) {
    vec2 v;
    vec2_set(&v, static_cast<float>(cx), static_cast<float>(cy));
    gs_effect_set_vec2(param, &v);
}

}  // namespace

// Both early returns leave effect_ null and Ready() false; the transition's DrawFrame then turns
// to the CPU path.
RollEffect::RollEffect() {
    char* path = obs_module_file("four_piece_roll.effect");
    if (path == nullptr) {
        blog(LOG_WARNING, "[quadroll-obs] four_piece_roll.effect not found in the module's data folder");
        return;
    }
    char* errors = nullptr;
    obs_enter_graphics();
    effect_ = gs_effect_create_from_file(path, &errors);
    obs_leave_graphics();
    if (effect_ == nullptr) blog(LOG_WARNING, "[quadroll-obs] %s did not compile: %s", path, errors ? errors : "");
    // Freed only here because the log line above reads both strings.
    bfree(errors);
    bfree(path);
    if (effect_ == nullptr) return;
    imageA_ = gs_effect_get_param_by_name(effect_, "image_a");
    imageB_ = gs_effect_get_param_by_name(effect_, "image_b");
    lineTable_ = gs_effect_get_param_by_name(effect_, "line_table");
    canvasSize_ = gs_effect_get_param_by_name(effect_, "canvas_size");
    quarter_ = gs_effect_get_param_by_name(effect_, "quarter");
    area0_ = gs_effect_get_param_by_name(effect_, "area0");
    area1_ = gs_effect_get_param_by_name(effect_, "area1");
    baseIsB_ = gs_effect_get_param_by_name(effect_, "base_is_b");
    revealedIsB_ = gs_effect_get_param_by_name(effect_, "revealed_is_b");
    linesAreColumns_ = gs_effect_get_param_by_name(effect_, "lines_are_columns");
    keepAlpha_ = gs_effect_get_param_by_name(effect_, "keep_alpha");
}

// The parameter handles belong to the effect and go with it, so only the effect and the table
// texture are destroyed, inside the graphics context.
RollEffect::~RollEffect() {
    obs_enter_graphics();
    gs_effect_destroy(effect_);
    gs_texture_destroy(table_);
    obs_leave_graphics();
}

void RollEffect::Draw(gs_texture_t* a, gs_texture_t* b, const TextureFrame& frame, const uint8_t* table,
                      int32_t capacity, uint32_t cx, uint32_t cy) {
    // The table texture is capacity x 1 and is made again when the capacity changes, as it can
    // with the canvas size. If creation fails, the width is recorded as 0, this frame is not drawn
    // and the next call tries again.
    if (table_ == nullptr || tableWidth_ != capacity) {
        gs_texture_destroy(table_);
        table_ = gs_texture_create(static_cast<uint32_t>(capacity), 1, GS_RGBA_UNORM, 1, nullptr, GS_DYNAMIC);
        tableWidth_ = table_ != nullptr ? capacity : 0;
        if (table_ == nullptr) return;
    }
    // A frame at either end, or with no quarter moving, reads no line.
    if (frame.rolling) gs_texture_set_image(table_, table, static_cast<uint32_t>(capacity) * 4, false);

    // Plain bindings: the texels' bytes as they are, no sRGB decode.
    gs_effect_set_texture(imageA_, a);
    gs_effect_set_texture(imageB_, b);
    gs_effect_set_texture(lineTable_, table_);
    SetSize(canvasSize_, cx, cy);
    // Without a moving quarter the box runs from 0 to 0 on both axes, so no pixel falls inside it
    // and the table's old contents do not matter.
    SetBox(quarter_, frame.rolling ? frame.quarter : PixelBox{});
    SetBox(area0_, frame.areas[0]);
    SetBox(area1_, frame.areas[1]);
    gs_effect_set_float(baseIsB_, frame.baseIsB ? 1.0f : 0.0f);
    gs_effect_set_float(revealedIsB_, frame.revealedIsB ? 1.0f : 0.0f);
    gs_effect_set_float(linesAreColumns_, frame.linesAreColumns ? 1.0f : 0.0f);
    gs_effect_set_float(keepAlpha_, frame.keepAlpha ? 1.0f : 0.0f);
    while (gs_effect_loop(effect_, "Roll")) gs_draw_sprite(nullptr, 0, cx, cy);
}

// Borrows image_a for the picture; Draw binds its own texture there again.
void RollEffect::DrawCopy(gs_texture_t* picture, uint32_t cx, uint32_t cy) {
    gs_effect_set_texture(imageA_, picture);
    SetSize(canvasSize_, cx, cy);
    while (gs_effect_loop(effect_, "Copy")) gs_draw_sprite(nullptr, 0, cx, cy);
}

}  // namespace quadroll_obs
