/*
 * Unpacks the options struct into the separate arguments of the mirrored RenderRgbaFrame.
 */
#include "render/rgba_options.h"

namespace quadroll {

void RenderRgbaFrameWith(const RgbaFrame& frame, float progress, const RgbaOptions& options) {
    RenderRgbaFrame(frame, progress, options.mirror, options.keepAlpha);
}

}  // namespace quadroll
