// transition.h - one transition between two pictures, frame by frame, drawn
// by the plug-in module exactly as the editor asks for it.
//
// Both pictures have the same size (the caller fits them first). The
// rectangle is given as people see it: X, Y is its top-left corner, counted
// from the picture's top-left, in pixels; it is turned into buffer rows for
// the request. Outside the rectangle a frame shows FROM.
// Progress runs from 0 (FROM) to 1 (TO) and reaches the module as a float.
//
// Two options compose around the module, leaving its geometry alone:
// mirror (render/mirror.h): both pictures are mirrored inside the
// rectangle, the module draws its frame of them, and that frame is
// mirrored back; keep_alpha: the frame's alpha is, pixel by pixel, the
// alpha of the source pixel whose colour it shows, read from a second
// module frame drawn on pictures that code the alpha (render/alpha_code.h).
// The easing (render/easing.h) is the caller's: it picks the progress.
#pragma once

#include <cstdint>
#include <string>

#include "render/easing.h"
#include "render/mirror.h"
#include "cli/pictures/picture.h"
#include "cli/module/plugin_module.h"

namespace quadroll_cli {

enum class Style { kHorizontal, kVertical };

struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct TransitionSettings {
    Style style = Style::kHorizontal;
    bool reverse = false;
    bool whole_picture = true;  // else `rect`
    Rect rect;
    quadroll::Mirror mirror = quadroll::Mirror::kNone;
    quadroll::Easing easing = quadroll::Easing::kLinear;  // for FrameProgress
    bool keep_alpha = false;  // FrameImage carries the pictures' alpha
};

// Throws UsageError naming --rect when the rectangle is empty or reaches
// outside a width x height picture.
void CheckRect(const Rect& rect, int32_t width, int32_t height);

class Transition {
public:
    // from and to must have the same size; settings.rect must pass CheckRect.
    Transition(const PluginModule& module, const Image& from, const Image& to, const TransitionSettings& settings);
    // For pictures that change from frame to frame (clips): each frame is
    // drawn from the two pictures handed to Frame.
    Transition(const PluginModule& module, int32_t width, int32_t height, const TransitionSettings& settings);

    int32_t width() const { return out_.width; }
    int32_t height() const { return out_.height; }

    const TransitionSettings& settings() const { return settings_; }

    // The frame at `progress`, as the module draws it into the editor's
    // buffer (mirrored as the settings say; no alpha).
    const HostPicture& Frame(float progress);
    // The same as a picture; with keep_alpha it carries the alpha too (the
    // pictures' own, or opaque for one without).
    Image FrameImage(float progress);
    // The same between two other pictures of this transition's size.
    const HostPicture& Frame(const HostPicture& from, const HostPicture& to, float progress);
    // And as a picture, with keep_alpha carrying the two pictures' alpha
    // (clips' frames with alpha).
    Image FrameImage(const Image& from, const Image& to, float progress);

private:
    // The module's frame of the two pictures, as they are.
    const HostPicture& Draw(const HostPicture& from, const HostPicture& to, float progress);
    void MirrorRect(HostPicture* picture) const;

    const PluginModule& module_;
    HostPicture from_, to_, out_;
    HostPicture mirrored_from_, mirrored_to_;  // for pictures handed to Frame
    HostPicture coded_from_, coded_to_;        // keep_alpha: the alpha, coded
    bool own_pictures_ = false;                // from_ and to_ are this transition's (mirrored when asked)
    TransitionSettings settings_;
    uint8_t header_[PICTURE_HEADER_SIZE] = {};  // the module reads only the width
};

// Progress of frame `index` of `count` evenly spaced frames, first 0, last
// 1, eased; linear is float(index) / float(count - 1) as it always was.
float FrameProgress(int32_t index, int32_t count, quadroll::Easing easing = quadroll::Easing::kLinear);

}  // namespace quadroll_cli
