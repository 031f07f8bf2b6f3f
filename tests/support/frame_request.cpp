/*
 * Packs the arguments of one render call into an EffRequest and writes the picture width into the
 * raw header bytes the request points to.
 */
#include "tests/support/frame_request.h"

#include <cstring>

namespace testing_support {

void SetHeaderWidth(uint8_t* header, int32_t width) {
    // Copied bytewise because a plain byte array promises no alignment for an int32_t.
    std::memcpy(header + PICTURE_HEADER_WIDTH_OFFSET, &width, sizeof width);
}

EffRequest FrameRequest(uint8_t* outBits, const uint8_t* fromBits, const uint8_t* toBits, const uint8_t* header,
                        float progress, uint32_t effectFlags, uint8_t options, FrameRect rect) {
    // Fields not assigned below stay zero. The pointers are borrowed, so the buffers must outlive
    // the request.
    EffRequest request{};
    request.outBits = outBits;
    request.pictureHeader = header;
    request.fromBits = fromBits;
    request.toBits = toBits;
    request.effectFlags = effectFlags;
    request.options = options;
    request.progress = progress;
    request.rectX = rect.x;
    request.rectY = rect.y;
    request.rectWidth = rect.width;
    request.rectHeight = rect.height;
    return request;
}

}  // namespace testing_support
