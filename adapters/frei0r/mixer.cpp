#include "adapters/frei0r/mixer.h"

#include <frei0r.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "host/apply_effect.h"
#include "host/picture_layout.h"
#include "host/quadroll_plugin.h"

namespace quadroll_frei0r {

namespace {

// ---- parameters

constexpr ParamInfo kParams[kParamCount] = {
    {"position", F0R_PARAM_DOUBLE, "Position in the transition: 0 shows the first input, 1 the second"},
    {"vertical", F0R_PARAM_BOOL, "Roll the quarters across rows instead of sideways"},
    {"reverse", F0R_PARAM_BOOL, "Play the roll backwards: the second input unrolls over the first, last quarter first"},
};

bool IsOn(double value) { return value >= 0.5; }

// ---- frames and pictures
//
// A frei0r frame is width x height pixels of 4 bytes (R, G, B, A in memory
// for F0R_COLOR_MODEL_RGBA8888), rows tightly packed, the top line first.
// The module's picture is what the editor hands over: a bottom-up DIB,
// 3 bytes per pixel in B, G, R order, rows padded to StrideForWidth(width)
// bytes, buffer row 0 being the bottom line. Converting this way round keeps
// the quarters where the editor shows them (Q1 top left). Padding bytes of
// the picture are left alone.

size_t Stride(uint32_t width) { return static_cast<size_t>(quadroll::StrideForWidth(static_cast<int32_t>(width))); }

// frame (top-down RGBA) -> picture (bottom-up BGR); alpha is dropped.
void FrameToDib(const uint32_t* frame, uint32_t width, uint32_t height, uint8_t* picture) {
    const size_t stride = Stride(width);
    const auto* src = reinterpret_cast<const uint8_t*>(frame);
    for (uint32_t line = 0; line < height; ++line) {
        // Image line 0 (top) is the last buffer row of a bottom-up picture.
        const uint8_t* in = src + static_cast<size_t>(line) * width * 4;
        uint8_t* out = picture + static_cast<size_t>(height - 1 - line) * stride;
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

// picture (bottom-up BGR) -> frame (top-down RGBA), every alpha byte 0xFF.
void DibToFrame(const uint8_t* picture, uint32_t width, uint32_t height, uint32_t* frame) {
    const size_t stride = Stride(width);
    auto* dst = reinterpret_cast<uint8_t*>(frame);
    for (uint32_t line = 0; line < height; ++line) {
        const uint8_t* in = picture + static_cast<size_t>(height - 1 - line) * stride;
        uint8_t* out = dst + static_cast<size_t>(line) * width * 4;
        for (uint32_t x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0xFF;
        }
    }
}

void PutInt32(uint8_t* at, int32_t value) { std::memcpy(at, &value, sizeof value); }
void PutInt16(uint8_t* at, int16_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

const ParamInfo* FindParam(int index) {
    if (index < 0 || index >= kParamCount) return nullptr;
    return &kParams[index];
}

float MixerSettings::Progress() const {
    // position lies in 0 .. 1 (Set clamps it), so the narrowing is defined.
    return static_cast<float>(position);
}

uint32_t MixerSettings::EffectFlags() const { return vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL; }

uint8_t MixerSettings::Options() const { return reverse ? EFFECT_OPTION_REVERSE : 0; }

void MixerSettings::Set(int index, const double* value) {
    if (value == nullptr) return;
    const double v = *value;
    switch (index) {
        case kParamPosition:
            // NaN fails both comparisons and so ends up at 0.
            position = v >= 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
            break;
        case kParamVertical:
            vertical = IsOn(v);
            break;
        case kParamReverse:
            reverse = IsOn(v);
            break;
        default:
            break;
    }
}

void MixerSettings::Get(int index, double* value) const {
    if (value == nullptr) return;
    switch (index) {
        case kParamPosition:
            *value = position;
            break;
        case kParamVertical:
            *value = vertical ? 1.0 : 0.0;
            break;
        case kParamReverse:
            *value = reverse ? 1.0 : 0.0;
            break;
        default:
            break;
    }
}

std::unique_ptr<MixerInstance> MixerInstance::Create(uint32_t width, uint32_t height) {
    if (width > static_cast<uint32_t>(quadroll::kMaxPictureWidth) || height > INT32_MAX) return nullptr;
    const int64_t stride = quadroll::StrideForWidth(static_cast<int32_t>(width));
    if (stride * height > INT32_MAX) return nullptr;
    try {
        std::unique_ptr<MixerInstance> instance(new MixerInstance(width, height));
        if (width != 0 && height != 0) {
            const size_t bytes = static_cast<size_t>(stride) * height;
            instance->from_.assign(bytes, 0);
            instance->to_.assign(bytes, 0);
            instance->out_.assign(bytes, 0);
        }
        return instance;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

MixerInstance::MixerInstance(uint32_t width, uint32_t height) : width_(width), height_(height) {
    // A bottom-up 24-bit DIB header, as the editor passes it.
    PutInt32(header_ + 0, PICTURE_HEADER_SIZE);
    PutInt32(header_ + PICTURE_HEADER_WIDTH_OFFSET, static_cast<int32_t>(width));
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
