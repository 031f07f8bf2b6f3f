/*
 * Hands out heap blocks while counting their size, and draws frames and demo pictures into RGBA
 * memory the caller supplies. Both render calls go through one check that also builds the frame
 * description, then pass it to a renderer; refused arguments give 0 before anything is drawn. The
 * byte counter is the only state this code keeps between calls.
 */
#include "adapters/wasm/memory_exports.h"

#include <cstdlib>

#include <malloc.h>

#include "host/picture_layout.h"
#include "host/quadroll_plugin.h"
#include "render/rgba_frame.h"
#include "render/rgba_options.h"
#include "common/demo_pictures.h"
#include "common/picture_limits.h"

using quadroll_common::SizeFits;  // the sizes quadroll render takes

namespace {

// Blocks live now, by their usable sizes; wasm32 memory is at most 4 GiB.
uint32_t bytesInUse = 0;

}  // namespace

extern "C" {

uint8_t* quadroll_alloc(uint32_t bytes) {
    // malloc(0) may return null, so 0 becomes 1 and a null result can only mean failure.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) bytesInUse += static_cast<uint32_t>(malloc_usable_size(block));
    return static_cast<uint8_t*>(block);
}

void quadroll_free(uint8_t* block) {
    if (block == nullptr) return;
    // The size must be read before the block is freed. It is the same measure quadroll_alloc
    // added, so the block has to come from there or the count goes wrong.
    bytesInUse -= static_cast<uint32_t>(malloc_usable_size(block));
    std::free(block);
}

uint32_t quadroll_bytes_in_use() { return bytesInUse; }

namespace {

// The frame of the arguments, or false when they do not fit.
bool FrameOf(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t width, int32_t height,
             uint32_t effectFlags, uint32_t options, int32_t rectX, int32_t rectY, int32_t rectWidth,
             int32_t rectHeight, quadroll::RgbaFrame* frame) {
    if (out == nullptr || from == nullptr || to == nullptr || !SizeFits(width, height)) return false;
    // Subtracting from the side avoids the overflow that rectX + rectWidth could cause. With width
    // 100 and rectWidth 30, rectX 70 passes and 71 fails.
    if (rectWidth < 1 || rectHeight < 1 || rectX < 0 || rectY < 0 || rectX > width - rectWidth ||
        rectY > height - rectHeight)
        return false;
    *frame = quadroll::TopDownRgbaFrame(out, from, to, width, height, quadroll::StyleOf(effectFlags),
                                        (options & EFFECT_OPTION_REVERSE) != 0);
    // Buffer rows count from the bottom line, as quadroll render counts them.
    frame->rectX = rectX;
    frame->rectY = height - (rectY + rectHeight);
    frame->rectWidth = rectWidth;
    frame->rectHeight = rectHeight;
    return true;
}

}  // namespace

int32_t quadroll_render_rgba(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t width, int32_t height,
                             uint32_t effectFlags, uint32_t options, float progress, int32_t rectX, int32_t rectY,
                             int32_t rectWidth, int32_t rectHeight) {
    quadroll::RgbaFrame frame;
    if (!FrameOf(out, from, to, width, height, effectFlags, options, rectX, rectY, rectWidth, rectHeight, &frame))
        return 0;
    quadroll::RenderRgbaFrame(frame, progress);
    return 1;
}

int32_t quadroll_render_rgba_options(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t width,
                                     int32_t height, uint32_t effectFlags, uint32_t options, float progress,
                                     int32_t rectX, int32_t rectY, int32_t rectWidth, int32_t rectHeight,
                                     int32_t mirror, int32_t keepAlpha) {
    quadroll::RgbaFrame frame;
    // The range is tested before the cast below, so only 0 to 3 ever become a Mirror.
    if (mirror < 0 || mirror > 3 ||
        !FrameOf(out, from, to, width, height, effectFlags, options, rectX, rectY, rectWidth, rectHeight, &frame))
        return 0;
    quadroll::RenderRgbaFrameWith(frame, progress, {static_cast<quadroll::Mirror>(mirror), keepAlpha != 0});
    return 1;
}

int32_t quadroll_demo_picture(int32_t which, int32_t width, int32_t height, uint8_t* rgba) {
    if (!SizeFits(width, height) || width < 16 || height < 16 || (which != 0 && which != 1)) return 0;
    const quadroll_common::Image image =
        which == 0 ? quadroll_common::DemoFrom(width, height) : quadroll_common::DemoTo(width, height);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Widens 3 bytes a pixel to 4: pixel 5 is read from bytes 15 to 17 and written to 20 to 23,
    // the last being opaque alpha.
    for (size_t i = 0; i < pixels; ++i) {
        rgba[4 * i + 0] = image.rgb[3 * i + 0];
        rgba[4 * i + 1] = image.rgb[3 * i + 1];
        rgba[4 * i + 2] = image.rgb[3 * i + 2];
        rgba[4 * i + 3] = 255;
    }
    return 1;
}

}  // extern "C"
