/*
 * Renders a mixer frame by converting both inputs into the instance's own pictures, running
 * ApplyEffect on a request that points at them, and converting the result back. Create checks the
 * size and allocates the pictures, and the constructor fills the header, so Render only has to
 * wire these together with the current settings.
 */
#include "adapters/frei0r/mixer_instance.h"

#include <cstring>
#include <new>

#include "adapters/frei0r/dib_picture.h"
#include "host/apply_effect.h"
#include "host/picture_layout.h"

namespace quadroll_frei0r {

namespace {

// Copied with memcpy because header_ is a plain byte array, which promises no alignment for wider
// integers.
void PutInt32(uint8_t* at, int32_t value) { std::memcpy(at, &value, sizeof value); }
void PutInt16(uint8_t* at, int16_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

std::unique_ptr<MixerInstance> MixerInstance::Create(uint32_t width, uint32_t height) {
    // Tested before the cast to int32_t below, so the width cannot turn negative. The height limit
    // also keeps stride * height well inside 64 bits.
    if (width > static_cast<uint32_t>(quadroll::kMaxPictureWidth) || height > INT32_MAX) return nullptr;
    const int64_t stride = quadroll::StrideForWidth(static_cast<int32_t>(width));
    if (stride * height > INT32_MAX) return nullptr;
    try {
        std::unique_ptr<MixerInstance> instance(new MixerInstance(width, height));
        // A zero size leaves the three pictures empty; Render returns before it would use them.
        if (width != 0 && height != 0) {
            const size_t bytes = static_cast<size_t>(stride) * height;
            instance->from_.assign(bytes, 0);
            instance->to_.assign(bytes, 0);
            instance->out_.assign(bytes, 0);
        }
        return instance;
    } catch (const std::bad_alloc&) {
        // If a later assign throws, the unique_ptr has already released the half-built instance
        // and the pictures it had.
        return nullptr;
    }
}

MixerInstance::MixerInstance(uint32_t width, uint32_t height) : width_(width), height_(height) {
    // A bottom-up 24-bit DIB header, as the editor passes it.
    PutInt32(header_ + 0, PICTURE_HEADER_SIZE);
    PutInt32(header_ + PICTURE_HEADER_WIDTH_OFFSET, static_cast<int32_t>(width));
    // A positive height is what marks a DIB as bottom-up. The cast keeps the value because Create
    // admits no height above INT32_MAX.
    PutInt32(header_ + 8, static_cast<int32_t>(height));
    PutInt16(header_ + 12, 1);
    PutInt16(header_ + 14, 24);
}

void MixerInstance::Render(const uint32_t* from, const uint32_t* to, uint32_t* out) {
    if (from == nullptr || to == nullptr || out == nullptr) return;
    if (width_ == 0 || height_ == 0) return;

    // Both inputs are taken in before out is written, so out may alias them.
    FrameToDib(from, width_, height_, from_.data());
    FrameToDib(to, width_, height_, to_.data());

    // Value-initialised, so request fields not assigned below do not hold stray stack contents.
    EffRequest request{};
    request.outBits = out_.data();
    request.pictureHeader = header_;
    request.fromBits = from_.data();
    request.toBits = to_.data();
    request.effectFlags = settings_.EffectFlags();
    request.options = settings_.Options();
    request.progress = settings_.Progress();
    request.rectX = 0;
    request.rectY = 0;
    request.rectWidth = static_cast<int32_t>(width_);
    request.rectHeight = static_cast<int32_t>(height_);
    quadroll::ApplyEffect(1, &request);

    DibToFrame(out_.data(), width_, height_, out);
}

}  // namespace quadroll_frei0r
