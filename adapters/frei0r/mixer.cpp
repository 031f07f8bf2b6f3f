#include "adapters/frei0r/mixer.h"

#include <frei0r.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "host/picture_layout.h"
#include "render/rgba_frame.h"

namespace quadroll_frei0r {

namespace {

// ---- parameters

constexpr ParamInfo kParams[kParamCount] = {
    {"position", F0R_PARAM_DOUBLE, "Position in the transition: 0 shows the first input, 1 the second"},
    {"vertical", F0R_PARAM_BOOL, "Roll the quarters across rows instead of sideways"},
    {"reverse", F0R_PARAM_BOOL, "Play the roll backwards: the second input unrolls over the first, last quarter first"},
    {"horizontal mirror", F0R_PARAM_BOOL, "Mirror the roll left and right: it starts from the other side"},
    {"vertical mirror", F0R_PARAM_BOOL, "Mirror the roll top and bottom: it starts from the other edge"},
    {"easing", F0R_PARAM_STRING, "How the position moves through the roll: linear, in, out or in-out"},
    {"keep alpha", F0R_PARAM_BOOL, "Keep the inputs' transparency: each pixel keeps the alpha of the input pixel it shows"},
};

bool IsOn(double value) { return value >= 0.5; }

// ---- frames
//
// A frei0r frame is width x height pixels of 4 bytes (R, G, B, A in memory
// for F0R_COLOR_MODEL_RGBA8888), rows tightly packed, the top line first.

size_t FrameBytes(uint32_t width, uint32_t height) { return size_t{width} * height * 4; }

bool Overlap(const void* a, const void* b, size_t bytes) {
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y + bytes && y < x + bytes;
}

}  // namespace

const ParamInfo* FindParam(int index) {
    if (index < 0 || index >= kParamCount) return nullptr;
    return &kParams[index];
}

float MixerSettings::Progress() const {
    // position lies in 0 .. 1 (Set clamps it); linear is its narrowing, as
    // before the curves existed.
    return quadroll::EasedProgress(easing, position);
}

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
        case kParamMirrorHorizontal:
            mirrorHorizontal = IsOn(v);
            break;
        case kParamMirrorVertical:
            mirrorVertical = IsOn(v);
            break;
        case kParamKeepAlpha:
            keepAlpha = IsOn(v);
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
        case kParamMirrorHorizontal:
            *value = mirrorHorizontal ? 1.0 : 0.0;
            break;
        case kParamMirrorVertical:
            *value = mirrorVertical ? 1.0 : 0.0;
            break;
        case kParamKeepAlpha:
            *value = keepAlpha ? 1.0 : 0.0;
            break;
        default:
            break;
    }
}

void MixerSettings::SetText(int index, const char* value) {
    if (value == nullptr || index != kParamEasing) return;
    if (const auto named = quadroll::EasingNamed(value)) easing = *named;
}

const char* MixerSettings::GetText(int index) const {
    return index == kParamEasing ? quadroll::EasingName(easing) : nullptr;
}

std::unique_ptr<MixerInstance> MixerInstance::Create(uint32_t width, uint32_t height) {
    // The sizes the editor's module could address (a 3-byte picture of at
    // most 2^31 - 1 bytes): the plug-in draws the frames it would.
    if (width > static_cast<uint32_t>(quadroll::kMaxPictureWidth) || height > INT32_MAX) return nullptr;
    const int64_t stride = quadroll::StrideForWidth(static_cast<int32_t>(width));
    if (stride * height > INT32_MAX) return nullptr;
    // The renderer counts a row's bytes in 32 bits (render/rgba_frame.h):
    // 4-byte rows stop short of the 3-byte ones.
    if (int64_t{width} * 4 > INT32_MAX) return nullptr;
    try {
        std::unique_ptr<MixerInstance> instance(new MixerInstance(width, height));
        instance->inPlace_.assign(size_t{width} * height, 0);
        return instance;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

MixerInstance::MixerInstance(uint32_t width, uint32_t height) : width_(width), height_(height) {}

void MixerInstance::Render(const uint32_t* from, const uint32_t* to, uint32_t* out) {
    if (from == nullptr || to == nullptr || out == nullptr) return;
    if (width_ == 0 || height_ == 0) return;

    // The roll reads its source lines after other lines are drawn, so an
    // input that is also the output is copied first.
    const size_t bytes = FrameBytes(width_, height_);
    const bool fromIsOut = Overlap(from, out, bytes), toIsOut = Overlap(to, out, bytes);
    if (fromIsOut && toIsOut && from != to) return;
    if (fromIsOut || toIsOut) {
        std::memcpy(inPlace_.data(), fromIsOut ? from : to, bytes);
        if (fromIsOut) from = inPlace_.data();
        if (toIsOut) to = inPlace_.data();
    }

    const auto style = settings_.vertical ? quadroll::RollStyle::kVertical : quadroll::RollStyle::kHorizontal;
    const quadroll::RgbaFrame frame = quadroll::TopDownRgbaFrame(
        reinterpret_cast<uint8_t*>(out), reinterpret_cast<const uint8_t*>(from), reinterpret_cast<const uint8_t*>(to),
        static_cast<int32_t>(width_), static_cast<int32_t>(height_), style, settings_.reverse);
    const quadroll::RgbaOptions options{
        quadroll::MirrorOf(settings_.mirrorHorizontal, settings_.mirrorVertical), settings_.keepAlpha};
    quadroll::RenderRgbaFrameWith(frame, settings_.Progress(), options);
}

}  // namespace quadroll_frei0r
