// transition.h - one transition between two pictures, frame by frame, drawn
// by the plug-in module exactly as the editor asks for it.
//
// Both pictures have the same size (the caller fits them first). The
// rectangle is given as people see it: X, Y is its top-left corner, counted
// from the picture's top-left, in pixels; it is turned into buffer rows for
// the request. Outside the rectangle a frame shows FROM.
// Progress runs from 0 (FROM) to 1 (TO) and reaches the module as a float.
#pragma once

#include <cstdint>
#include <string>

#include "tools/quadroll/pictures/picture.h"
#include "tools/quadroll/module/plugin_module.h"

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

    // The frame at `progress`, as the module draws it into the editor's buffer.
    const HostPicture& Frame(float progress) { return Frame(from_, to_, progress); }
    Image FrameImage(float progress) { return FromHost(Frame(progress)); }
    // The same between two other pictures of this transition's size.
    const HostPicture& Frame(const HostPicture& from, const HostPicture& to, float progress);

private:
    const PluginModule& module_;
    HostPicture from_, to_, out_;
    TransitionSettings settings_;
    uint8_t header_[PICTURE_HEADER_SIZE] = {};  // the module reads only the width
};

// Progress of frame `index` of `count` evenly spaced frames, first 0, last 1.
float FrameProgress(int32_t index, int32_t count);

}  // namespace quadroll_cli
