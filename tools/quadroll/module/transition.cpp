/*
 * Draws transition frames by filling in a request for the plug-in module and letting it paint over
 * a copy of the FROM picture. The settings are fixed at construction, and each Frame call reuses
 * the same output picture and header. Pictures come either from the two images stored at
 * construction or from the caller on each call.
 */
#include "tools/quadroll/module/transition.h"

#include <cstring>

#include "render/even_progress.h"
#include "tools/quadroll/plumbing/cli_error.h"

namespace quadroll_cli {

void CheckRect(const Rect& r, int32_t width, int32_t height) {
    std::string given = "--rect " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
                        "," + std::to_string(r.height);
    if (r.width < 1 || r.height < 1) throw UsageError(given + ": the rectangle is empty");
    // The sums are made in 64 bits because x + width can overflow int32_t. At width 1920, x 1900
    // with width 20 just fits and 21 is refused.
    if (r.x < 0 || r.y < 0 || int64_t{r.x} + r.width > width || int64_t{r.y} + r.height > height)
        throw UsageError(given + ": the rectangle reaches outside the " + std::to_string(width) + "x" +
                         std::to_string(height) + " picture");
}

Transition::Transition(const PluginModule& module, const Image& from, const Image& to,
                       const TransitionSettings& settings)
    : Transition(module, from.width, from.height, settings) {
    // Only this constructor fills from_ and to_, so the Frame overload that takes progress alone
    // depends on it.
    from_ = ToHost(from);
    to_ = ToHost(to);
}

// Keeps a reference to the module, which must outlive this object.
Transition::Transition(const PluginModule& module, int32_t width, int32_t height, const TransitionSettings& settings)
    : module_(module), out_(width, height), settings_(settings) {
    std::memcpy(header_ + PICTURE_HEADER_WIDTH_OFFSET, &width, sizeof width);
    if (settings_.whole_picture) settings_.rect = Rect{0, 0, width, height};
}

// The returned picture is out_ itself, so the next call overwrites it.
const HostPicture& Transition::Frame(const HostPicture& from, const HostPicture& to, float progress) {
    // The editor's output buffer holds the clip underneath; here that is FROM.
    out_.bits = from.bits;

    const Rect& r = settings_.rect;
    EffRequest request{};
    request.outBits = out_.bits.data();
    request.pictureHeader = header_;
    request.fromBits = from.bits.data();
    request.toBits = to.bits.data();
    request.effectFlags = settings_.style == Style::kHorizontal ? EFFECT_FLAG_HORIZONTAL : EFFECT_FLAG_VERTICAL;
    request.options = settings_.reverse ? EFFECT_OPTION_REVERSE : 0u;
    request.progress = progress;
    request.rectX = r.x;
    // With 1080 lines, a rectangle at y 100 and 200 high starts at buffer row 1080 - 300 = 780.
    request.rectY = out_.height - (r.y + r.height);  // buffer rows count from the bottom line
    request.rectWidth = r.width;
    request.rectHeight = r.height;
    module_.Apply(request);
    return out_;
}

float FrameProgress(int32_t index, int32_t count) { return quadroll::EvenFrameProgress(index, count); }

}  // namespace quadroll_cli
