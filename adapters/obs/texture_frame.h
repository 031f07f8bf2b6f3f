// texture_frame.h - one frame of the roll in the terms of OBS's textures:
// what the effect's uniforms and its line table texture hold.
//
// OBS textures are top-down (row 0 is the top line); the module's pictures
// are bottom-up. The frame is planned on the bottom-up picture the two
// textures convert to (buffer row b is texture row height-1-b), as the
// module draws it, and turned into texture pixels here, so that the effect
// only gathers. Free of OBS headers.
//
// Options (render/rgba_options.h), composed as the CPU path composes them:
// a mirror is the mirror of the module's frame of the mirrored textures.
// Mirroring is a map of pixel positions, so it is drawn by mapping the
// plan's positions differently: mirrored columns count from the right,
// mirrored rows cancel the bottom-up turn. Output boxes and fetched lines
// both go through the map, which is the whole composition. keepAlpha: each
// output pixel keeps the alpha of the texel it shows (straight alpha; the
// darkening never touches it); else alpha is 1.
//
// Texture A is the picture the transition starts from, B the one it ends
// on. Rectangles are texture pixels [x0, x1) x [y0, y1); an unused one is
// empty. The table holds one texel per line of the moving quarter, in
// texture order along x (columns) or y (rows): bytes R, G = the source
// column or row (absolute, low byte first), B = darkening, A = 255 when the
// line comes from texture B, else 0.
#pragma once

#include <cstdint>
#include <vector>

#include "render/line_table.h"
#include "render/rgba_options.h"

namespace quadroll_obs {

struct PixelBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct TextureFrame {
    bool baseIsB = false;      // where nothing below applies
    bool revealedIsB = true;   // inside areas[0] and areas[1]
    bool rolling = false;      // inside quarter, the table decides
    bool linesAreColumns = false;
    bool keepAlpha = false;    // the alpha of the texel shown, else 1
    PixelBox quarter, areas[2];
    int32_t lineCount = 0;     // table texels in use
};

class TexturePlanner {
  public:
    // The frame at progress t (OBS's transition time) of a cx x cy canvas.
    // The returned table bytes (4 per texel, LineTableCapacity texels) stay
    // valid until the next call.
    TextureFrame Plan(uint32_t cx, uint32_t cy, bool vertical, bool reverse, float t,
                      const quadroll::RgbaOptions& options = {});

    const uint8_t* TableBytes() const { return bytes_.data(); }
    int32_t TableCapacity() const { return static_cast<int32_t>(lines_.size()); }

  private:
    std::vector<quadroll::TableLine> lines_;
    std::vector<uint8_t> bytes_;
};

}  // namespace quadroll_obs
