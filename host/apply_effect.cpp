/*
 * Passes the request through ResolveFrame into a local Frame, then hands that frame and the
 * request's progress to RenderFrame.
 */
#include "host/apply_effect.h"

#include "host/picture_layout.h"
#include "render/four_piece.h"

namespace quadroll {

int32_t ApplyEffect(int32_t enable, const EffRequest* request) {
    if (enable == 0) return 1;
    if (request == nullptr) return 1;
    Frame frame;
    if (!ResolveFrame(*request, &frame)) return 1;
    RenderFrame(frame, request->progress);
    return 1;
}

}  // namespace quadroll
