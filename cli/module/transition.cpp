/*
 * Hands pictures of three bytes per pixel to the module and composes mirror and alpha around that
 * one call. Every frame goes through Draw, which overwrites out_, so a returned reference shows
 * the newest drawing rather than the one it was returned for. A transition built from two pictures
 * holds them already mirrored, while pictures handed in per frame are mirrored as copies. Alpha
 * costs a second Draw with the same progress, on pictures that went through the same mirroring as
 * the colours.
 */
#include "cli/module/transition.h"

#include <cstring>
#include <utility>

#include "render/alpha_code.h"
#include "cli/plumbing/cli_error.h"

namespace quadroll_cli {

void CheckRect(const Rect& r, int32_t width, int32_t height) {
    std::string given = "--rect " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
                        "," + std::to_string(r.height);
    if (r.width < 1 || r.height < 1) throw UsageError(given + ": the rectangle is empty");
    // The sums are made in 64 bits because x + width can pass the int32_t range. Touching the edge
    // is allowed: x = 600 with width 40 fits a picture 640 wide, x = 601 does not.
    if (r.x < 0 || r.y < 0 || int64_t{r.x} + r.width > width || int64_t{r.y} + r.height > height)
        throw UsageError(given + ": the rectangle reaches outside the " + std::to_string(width) + "x" +
                         std::to_string(height) + " picture");
}

namespace {

// A picture whose colour bytes code its alpha (opaque where it has none).
HostPicture CodedAlpha(const Image& image) {
    HostPicture coded(image.width, image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = coded.Line(y);
        for (int32_t x = 0; x < image.width; ++x) {
            // The cast comes before the multiplication, so the index is computed in size_t and not
            // in int32_t.
            const uint8_t a = image.alpha.empty() ? 255 : image.alpha[static_cast<size_t>(y) * image.width + x];
            quadroll::CodeAlpha(a, row + 3 * x);
        }
    }
    return coded;
}

// The alpha a module frame of coded pictures shows, into `image`.
void ReadAlpha(const HostPicture& coded, Image* image) {
    // The plane is created here even when neither source had one; such pixels were coded as 255.
    image->alpha.resize(static_cast<size_t>(image->width) * image->height);
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = coded.Line(y);
        for (int32_t x = 0; x < image->width; ++x)
            image->alpha[static_cast<size_t>(y) * image->width + x] = quadroll::AlphaOfCode(row + 3 * x);
    }
}

}  // namespace

// The delegated constructor runs first and settles settings_.rect, which the MirrorRect calls
// below depend on. The size is taken from `from` alone.
Transition::Transition(const PluginModule& module, const Image& from, const Image& to,
                       const TransitionSettings& settings)
    : Transition(module, from.width, from.height, settings) {
    from_ = ToHost(from);
    to_ = ToHost(to);
    if (settings_.keep_alpha) {
        // Coded from the unmirrored pictures and then mirrored like from_ and to_, so that each
        // alpha stays with its colour.
        coded_from_ = CodedAlpha(from);
        coded_to_ = CodedAlpha(to);
    }
    // The pictures stay, so they are mirrored once for every frame.
    MirrorRect(&from_);
    MirrorRect(&to_);
    // Without keep_alpha the coded pictures were never filled, and MirrorRect returns at once for
    // a picture with no bits.
    MirrorRect(&coded_from_);
    MirrorRect(&coded_to_);
    own_pictures_ = true;
}

Transition::Transition(const PluginModule& module, int32_t width, int32_t height, const TransitionSettings& settings)
    : module_(module), out_(width, height), settings_(settings) {
    std::memcpy(header_ + PICTURE_HEADER_WIDTH_OFFSET, &width, sizeof width);
    if (settings_.whole_picture) settings_.rect = Rect{0, 0, width, height};
}

// Works in place and only inside settings_.rect. Applying it twice restores the picture, which is
// why the same call both prepares the sources and turns the drawn frame back.
void Transition::MirrorRect(HostPicture* picture) const {
    if (picture->bits.empty() || settings_.mirror == quadroll::Mirror::kNone) return;
    const Rect& r = settings_.rect;
    if (quadroll::MirrorsColumns(settings_.mirror)) {
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            uint8_t* a = picture->Line(y) + 3 * static_cast<size_t>(r.x);
            uint8_t* b = a + 3 * static_cast<size_t>(r.width - 1);
            // The two pointers walk inwards and stop when they meet: with width 5, pixels 0 and 4
            // change places, then 1 and 3, and pixel 2 stays.
            for (; a < b; a += 3, b -= 3) std::swap_ranges(a, a + 3, b);
        }
    }
    if (quadroll::MirrorsRows(settings_.mirror)) {
        const size_t bytes = 3 * static_cast<size_t>(r.width);
        // With y = 2 and height 4, row 2 changes with row 5 and row 3 with row 4; an odd middle
        // row is left alone.
        for (int32_t top = r.y, bottom = r.y + r.height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = picture->Line(top) + 3 * static_cast<size_t>(r.x);
            std::swap_ranges(a, a + bytes, picture->Line(bottom) + 3 * static_cast<size_t>(r.x));
        }
    }
}

const HostPicture& Transition::Frame(float progress) {
    if (!own_pictures_) return Frame(from_, to_, progress);
    // from_ and to_ were mirrored in the constructor, so only the result needs turning back here.
    Draw(from_, to_, progress);
    MirrorRect(&out_);
    return out_;
}

Image Transition::FrameImage(float progress) {
    // The colours must be taken out of out_ before the coded pictures are drawn, since that
    // drawing replaces them.
    Image image = FromHost(Frame(progress));
    if (!settings_.keep_alpha || !own_pictures_) return image;
    // Outside the rectangle the coded frame is FROM's: its alpha, too.
    const HostPicture& coded = Draw(coded_from_, coded_to_, progress);
    // `coded` refers to out_, so this also turns back the frame that ReadAlpha is about to read.
    MirrorRect(&out_);
    ReadAlpha(coded, &image);
    return image;
}

Image Transition::FrameImage(const Image& from, const Image& to, float progress) {
    // The converted pictures are temporaries that last until the end of this statement; Frame
    // returns a reference to out_, not to them.
    Image image = FromHost(Frame(ToHost(from), ToHost(to), progress));
    if (!settings_.keep_alpha) return image;
    ReadAlpha(Frame(CodedAlpha(from), CodedAlpha(to), progress), &image);
    return image;
}

const HostPicture& Transition::Frame(const HostPicture& from, const HostPicture& to, float progress) {
    if (settings_.mirror == quadroll::Mirror::kNone) return Draw(from, to, progress);
    // The caller's pictures are const, so the mirroring is done on copies.
    mirrored_from_ = from;
    mirrored_to_ = to;
    MirrorRect(&mirrored_from_);
    MirrorRect(&mirrored_to_);
    Draw(mirrored_from_, mirrored_to_, progress);
    MirrorRect(&out_);
    return out_;
}

const HostPicture& Transition::Draw(const HostPicture& from, const HostPicture& to, float progress) {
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
    // Turns the top-left corner into the lowest row: in a picture 480 high, y = 10 with height 100
    // gives 480 - 110 = 370.
    request.rectY = out_.height - (r.y + r.height);  // buffer rows count from the bottom line
    request.rectWidth = r.width;
    request.rectHeight = r.height;
    module_.Apply(request);
    return out_;
}

float FrameProgress(int32_t index, int32_t count, quadroll::Easing easing) {
    return quadroll::EasedFrameProgress(easing, index, count);
}

}  // namespace quadroll_cli
