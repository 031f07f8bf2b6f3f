/*
 * Turns a request into byte pointers the renderer can use directly. The checks in ResolveFrame run
 * in an order that keeps each later calculation within its integer type, and *frame is written
 * only once all have passed.
 */
#include "host/picture_layout.h"

#include <cstring>

namespace quadroll {

int32_t PictureHeaderWidth(const void* pictureHeader) {
    int32_t width;
    // The header is an untyped pointer, so memcpy reads the width without assuming alignment.
    std::memcpy(&width, static_cast<const uint8_t*>(pictureHeader) + PICTURE_HEADER_WIDTH_OFFSET,
                sizeof width);
    return width;
}

RollStyle StyleOf(uint32_t effectFlags) {
    if (effectFlags & EFFECT_FLAG_HORIZONTAL) return RollStyle::kHorizontal;
    if (effectFlags & EFFECT_FLAG_VERTICAL) return RollStyle::kVertical;
    return RollStyle::kNone;
}

bool ResolveFrame(const EffRequest& request, Frame* frame) {
    if (request.outBits == nullptr || request.fromBits == nullptr || request.toBits == nullptr ||
        request.pictureHeader == nullptr) {
        return false;
    }
    const int32_t width = PictureHeaderWidth(request.pictureHeader);
    // Must precede StrideForWidth, whose 3 * width + 3 would overflow int32_t above this limit.
    if (width <= 0 || width > kMaxPictureWidth) return false;
    if (request.rectX < 0 || request.rectY < 0 || request.rectWidth < 0) return false;
    if (int64_t{request.rectX} + request.rectWidth > width) return false;

    const int32_t stride = StrideForWidth(width);
    // Every byte the rectangle spans, measured from row 0, must be
    // addressable with a 32-bit offset, as it is for the 32-bit host.
    const int64_t rows = request.rectHeight > 0 ? request.rectHeight : 0;
    // Width 5 gives stride 16, so a rectangle at column 2, row 3 with 2 rows has origin 54 and end
    // 80.
    const int64_t origin = int64_t{request.rectY} * stride + 3 * int64_t{request.rectX};
    const int64_t end = (int64_t{request.rectY} + rows) * stride;
    // With no rows, end can lie below origin, so both are tested.
    if (origin > INT32_MAX || end > INT32_MAX) return false;

    const int32_t offset = request.rectY * stride + 3 * request.rectX;
    frame->outOrigin = request.outBits + offset;
    frame->fromOrigin = request.fromBits + offset;
    frame->toOrigin = request.toBits + offset;
    frame->stride = stride;
    frame->rectWidth = request.rectWidth;
    frame->rectHeight = request.rectHeight;
    frame->style = StyleOf(request.effectFlags);
    frame->reverse = (request.options & EFFECT_OPTION_REVERSE) != 0;
    return true;
}

}  // namespace quadroll
