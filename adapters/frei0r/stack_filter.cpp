/*
 * Rolls between two pictures that arrive side by side in a single frame. Settings set by the host
 * are clamped or rejected on entry, so the arithmetic that later divides by them or narrows them
 * to integers needs no checks of its own. For each frame, Render turns the host's time into
 * seconds, the seconds into a frame index and that into progress, then draws the left picture and
 * copies everything to its right. The instance remembers the last usable time and a count of
 * calls, so frames without a time depend on the calls before them.
 */
#include "adapters/frei0r/stack_filter.h"

#include <frei0r.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "host/picture_layout.h"
#include "render/easing.h"
#include "render/rgba_frame.h"

namespace quadroll_frei0r {

namespace {

// FindStackParam returns entries by position, so the order must match the kStack index constants.
// The type matters too: the entry points choose between the text and the number accessors by it.
constexpr ParamInfo kStackParams[kStackParamCount] = {
    {"frames", F0R_PARAM_DOUBLE, "Frames in the transition (n): frame i shows progress i / (n - 1)"},
    {"fps", F0R_PARAM_DOUBLE, "Frames per second of the stream"},
    {"start", F0R_PARAM_DOUBLE, "Time of the transition's first frame, in seconds"},
    {"vertical", F0R_PARAM_BOOL, "Roll the quarters across rows instead of sideways"},
    {"reverse", F0R_PARAM_BOOL, "Play the roll backwards: the second picture unrolls over the first, last quarter first"},
    {"time_scale", F0R_PARAM_DOUBLE, "Host time units per second (1000: milliseconds, as ffmpeg passes them)"},
    {"width", F0R_PARAM_DOUBLE, "Width of each picture in pixels, when the frame is padded; 0: half the frame"},
    {"horizontal mirror", F0R_PARAM_BOOL, "Mirror the roll left and right: it starts from the other side"},
    {"vertical mirror", F0R_PARAM_BOOL, "Mirror the roll top and bottom: it starts from the other edge"},
    {"easing", F0R_PARAM_STRING, "How the frames move through the roll: linear, in, out or in-out"},
    {"keep alpha", F0R_PARAM_BOOL, "Keep the pictures' transparency: each pixel keeps the alpha of the input pixel it shows"},
};

// Keeps the frame count within an int32, which ProgressAt casts it to.
constexpr double kMaxFrames = 1e9;
// No stream is 31 years before its start: a time earlier than this is a
// lost one (ffmpeg's missing pts, -2^63 ticks, scaled).
constexpr double kEarliestTime = -1e9;

// A NaN compares false and so reads as off.
bool IsOn(double value) { return value >= 0.5; }

}  // namespace

const ParamInfo* FindStackParam(int index) {
    if (index < 0 || index >= kStackParamCount) return nullptr;
    return &kStackParams[index];
}

void StackSettings::Set(int index, const double* value) {
    if (value == nullptr) return;
    const double v = *value;
    switch (index) {
        case kStackFrames:
            if (std::isnan(v)) return;
            // At least 2 frames, so the divisor n - 1 is never zero: 1 becomes 2, 10.6 becomes 11.
            // The infinities end at the two limits.
            frames = v >= kMaxFrames ? kMaxFrames : (v > 2.0 ? std::round(v) : 2.0);
            break;
        case kStackFps:
            // FrameSeconds divides by fps, so zero, negative and non-finite values leave the old
            // rate in place.
            if (std::isfinite(v) && v > 0.0) fps = v;
            break;
        case kStackStart:
            if (std::isfinite(v)) start = v;
            break;
        case kStackVertical:
            vertical = IsOn(v);
            break;
        case kStackReverse:
            reverse = IsOn(v);
            break;
        case kStackTimeScale:
            if (std::isfinite(v) && v > 0.0) timeScale = v;
            break;
        case kStackWidth:
            if (std::isnan(v)) return;
            // The upper limit keeps the cast in PictureWidth in range. 0.4 rounds to 0, which
            // selects half the frame.
            width = v >= double{INT32_MAX} ? double{INT32_MAX} : (v > 0.0 ? std::round(v) : 0.0);
            break;
        case kStackMirrorHorizontal:
            mirrorHorizontal = IsOn(v);
            break;
        case kStackMirrorVertical:
            mirrorVertical = IsOn(v);
            break;
        case kStackKeepAlpha:
            keepAlpha = IsOn(v);
            break;
        // The easing index also ends here, since its value is text and goes through SetText.
        default:
            break;
    }
}

void StackSettings::Get(int index, double* value) const {
    if (value == nullptr) return;
    switch (index) {
        case kStackFrames:
            *value = frames;
            break;
        case kStackFps:
            *value = fps;
            break;
        case kStackStart:
            *value = start;
            break;
        case kStackVertical:
            *value = vertical ? 1.0 : 0.0;
            break;
        case kStackReverse:
            *value = reverse ? 1.0 : 0.0;
            break;
        case kStackTimeScale:
            *value = timeScale;
            break;
        case kStackWidth:
            *value = width;
            break;
        case kStackMirrorHorizontal:
            *value = mirrorHorizontal ? 1.0 : 0.0;
            break;
        case kStackMirrorVertical:
            *value = mirrorVertical ? 1.0 : 0.0;
            break;
        case kStackKeepAlpha:
            *value = keepAlpha ? 1.0 : 0.0;
            break;
        default:
            break;
    }
}

void StackSettings::SetText(int index, const char* value) {
    if (value == nullptr || index != kStackEasing) return;
    // An unknown name yields nothing, and the current easing stays.
    if (const auto named = quadroll::EasingNamed(value)) easing = *named;
}

const char* StackSettings::GetText(int index) const {
    return index == kStackEasing ? quadroll::EasingName(easing) : nullptr;
}

// Rounding to the nearest frame absorbs inexact timestamps: with start 1, fps 25 and 11 frames,
// 1.199 s gives 4.975, so index 5, which is halfway when linear.
float StackSettings::ProgressAt(double seconds) const {
    const double index = std::round((seconds - start) * fps);
    // frames is a whole number of at most 1e9 (Set), so both fit an int32;
    // a NaN index fails the first test and shows FROM.
    const auto count = static_cast<int32_t>(frames);
    if (!(index > 0.0)) return 0.0f;
    // Also keeps a huge index away from the int32 cast below.
    if (index >= frames - 1.0) return 1.0f;
    // Linear is EvenFrameProgress, the progress of before.
    return quadroll::EasedFrameProgress(easing, static_cast<int32_t>(index), count);
}

uint32_t StackSettings::PictureWidth(uint32_t frameWidth) const {
    // width is a whole number in 0 .. 2^31 - 1 (Set).
    const uint32_t half = frameWidth / 2;
    const auto asked = static_cast<uint32_t>(width);
    // Two pictures must fit side by side, so a request beyond half falls back to half: in a frame
    // 1920 wide, 900 stays 900 and 1000 becomes 960.
    return asked == 0 || asked > half ? half : asked;
}

// Moderately negative times count as real; NaN, infinities and anything before kEarliestTime do
// not.
bool IsMissingTime(double seconds) { return !(std::isfinite(seconds) && seconds >= kEarliestTime); }

std::unique_ptr<StackInstance> StackInstance::Create(uint32_t width, uint32_t height) {
    // Each half must be a picture the module could address, as the mixer's
    // frames must.
    const uint32_t half = width / 2;
    if (half > static_cast<uint32_t>(quadroll::kMaxPictureWidth) || height > INT32_MAX) return nullptr;
    const int64_t stride = quadroll::StrideForWidth(static_cast<int32_t>(half));
    if (stride * height > INT32_MAX) return nullptr;
    try {
        std::unique_ptr<StackInstance> instance(new StackInstance(width, height));
        // Holds the whole input frame, both pictures, so that Render need not allocate.
        instance->inPlace_.assign(size_t{width} * height, 0);
        return instance;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

StackInstance::StackInstance(uint32_t width, uint32_t height) : width_(width), height_(height) {}

double StackInstance::FrameSeconds(double time) const {
    const double seconds = time / settings_.timeScale;
    if (!IsMissingTime(seconds)) return seconds;
    // Counts on from the last usable time at the frame rate: 2.0 s at call 50 and 25 fps makes
    // call 53 2.12 s. Without any usable time so far, the count starts from zero.
    if (timed_) return lastSeconds_ + static_cast<double>(rendered_ - lastRendered_) / settings_.fps;
    return static_cast<double>(rendered_) / settings_.fps;
}

void StackInstance::Render(double time, const uint32_t* in, uint32_t* out) {
    const double seconds = FrameSeconds(time);
    // Tests the host's own time, because seconds may already be an estimate, and an estimate must
    // not become the new reference point.
    if (!IsMissingTime(time / settings_.timeScale)) {
        timed_ = true;
        lastSeconds_ = seconds;
        lastRendered_ = rendered_;
    }
    // Counted before the early returns, so a call that draws nothing still advances the estimated
    // time.
    ++rendered_;
    if (in == nullptr || out == nullptr || width_ == 0 || height_ == 0) return;

    // The roll reads its source lines after other lines are drawn, so an
    // input that is also the output is copied first.
    const size_t bytes = size_t{width_} * height_ * 4;
    const auto inAddress = reinterpret_cast<uintptr_t>(in), outAddress = reinterpret_cast<uintptr_t>(out);
    // Partial overlap counts as well. The copy also keeps the memcpy of the rows below from
    // working on overlapping memory.
    if (inAddress < outAddress + bytes && outAddress < inAddress + bytes) {
        std::memcpy(inPlace_.data(), in, bytes);
        in = inPlace_.data();
    }

    const uint32_t half = settings_.PictureWidth(width_);
    const size_t row = size_t{width_};
    // Copies from the second picture's first column to the row's end, including padding and an odd
    // last column: width 1921 with half 960 copies 961 pixels.
    for (size_t y = 0; y < height_; ++y)
        std::memcpy(out + y * row + half, in + y * row + half, (width_ - half) * sizeof(uint32_t));
    if (half == 0) return;

    // Both pictures are top-down, half x height pixels, whose rows
    // lie a whole input row apart: drawn from the last row up.
    const ptrdiff_t step = static_cast<ptrdiff_t>(row * 4);
    // height_ is at least 1 here, so the unsigned subtraction cannot wrap. With 8 x 3 pixels step
    // is 32 and last is 64, and the rows are visited at 64, 32 and 0.
    const ptrdiff_t last = static_cast<ptrdiff_t>(height_ - 1) * step;
    const auto* inBytes = reinterpret_cast<const uint8_t*>(in);
    // Both sources share one buffer; the second starts half pixels further right in the same row.
    quadroll::RgbaFrame frame{reinterpret_cast<uint8_t*>(out) + last,
                              inBytes + last,
                              inBytes + last + ptrdiff_t{half} * 4,
                              -step,
                              0,
                              0,
                              static_cast<int32_t>(half),
                              static_cast<int32_t>(height_),
                              settings_.vertical ? quadroll::RollStyle::kVertical : quadroll::RollStyle::kHorizontal,
                              settings_.reverse};
    const quadroll::RgbaOptions options{
        quadroll::MirrorOf(settings_.mirrorHorizontal, settings_.mirrorVertical), settings_.keepAlpha};
    quadroll::RenderRgbaFrameWith(frame, settings_.ProgressAt(seconds), options);
}

}  // namespace quadroll_frei0r
