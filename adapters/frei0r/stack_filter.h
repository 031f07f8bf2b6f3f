// stack_filter.h - one quadroll0r_stack instance: the roll as a frei0r
// filter, for hosts that take filters but no mixers (ffmpeg's frei0r
// filter). Its one input holds both pictures side by side.
//
// Frames: the input is width x height RGBA pixels, top line first, rows
// tightly packed: FROM in columns 0 .. w - 1, TO in columns w .. 2w - 1,
// where w is the `width` parameter, or half the frame's width when it is 0;
// columns from 2w on (padding, an odd width's last one) are only copied.
// The output's columns 0 .. w - 1 are the roll of that FROM and TO, exactly
// as the frei0r mixer and the module draw it, alpha 0xFF (or kept, below);
// the rest is the input's, so cropping the left w columns (crop=iw/2:ih:0:0 without
// padding) leaves the transition.
//
// Padding is what makes the rows tight inside Debian's ffmpeg 5.1: its
// frei0r filter hands over rows 16-pixel aligned, so a frame whose width is
// not a multiple of 16 reaches the plug-in with rows it cannot find. Padded
// to a multiple of 16 (pad=ceil(iw/16)*16) with `width` set, the frame is
// the same in every ffmpeg.
//
// Parameters (frei0r types; ffmpeg writes a bool as y or n):
// Index  name        type    meaning
//   0    frames      double  n, the transition's frame count (default 50);
//                            rounded, at least 2
//   1    fps         double  frames per second of the stream (default 25)
//   2    start       double  time of the transition's first frame, seconds
//   3    vertical    bool    roll the quarters across rows
//   4    reverse     bool    play the roll backwards
//   5    time_scale  double  host time units per second (1000: ffmpeg's
//                            milliseconds, the default)
//   6    width       double  the pictures' width w in pixels; 0 (the
//                            default): half the frame. Rounded; at most
//                            half the frame is used.
//   7    horizontal mirror  bool  the roll mirrored left and right
//   8    vertical mirror    bool  the roll mirrored top and bottom
//   9    easing      string  linear, in, out or in-out (render/easing.h):
//                            frame i is drawn at e(i / (n - 1)); another
//                            text leaves the easing as it was
//  10    keep alpha  bool    each output pixel keeps the alpha of the input
//                            pixel it shows (else alpha 0xFF)
// The names are the mixer's (mixer.h), and like its parameters these are
// only ever added at the end. Mirror and keep alpha are drawn as
// render/rgba_options.h composes them; all off, a frame is what it was
// before they existed.
// A value that cannot serve (a NaN, a fps or time_scale of 0 or less) is
// ignored and the setting kept.
//
// Progress: the frame at host time t is transition frame
// i = round((t / time_scale - start) x fps), shown at progress i / (n - 1)
// clamped to 0 .. 1, the progress `quadroll render --frames n` gives its
// frame i (render/even_progress.h; with an easing, render/easing.h's
// EasedFrameProgress, as `quadroll render --easing`). Before the transition the output shows
// FROM, after it TO.
//
// A frame without a time: Debian's ffmpeg 5.1 hands the filter no time
// (the pts is lost: t arrives as -2^63 ticks in milliseconds, about -3.7e20
// at a 1/25 time base) when it copies an input whose row length differs
// from its own, which depends on the width and the filter before it. Such a
// time (not finite, or before -1e9 seconds) is replaced by counting: the
// k-th frame since the last one with a time t0 is taken at t0 + k / fps,
// and with no time seen at all the instance's k-th frame (from 0) at k / fps,
// as a stream starting at 0 has it.
//
// Instances: one buffer, for an input that is also the output; Render
// allocates nothing. An instance serves one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "adapters/frei0r/mixer.h"
#include "render/easing.h"
#include "render/rgba_options.h"

namespace quadroll_frei0r {

constexpr int kStackFrames = 0;
constexpr int kStackFps = 1;
constexpr int kStackStart = 2;
constexpr int kStackVertical = 3;
constexpr int kStackReverse = 4;
constexpr int kStackTimeScale = 5;
constexpr int kStackWidth = 6;
constexpr int kStackMirrorHorizontal = 7;
constexpr int kStackMirrorVertical = 8;
constexpr int kStackEasing = 9;
constexpr int kStackKeepAlpha = 10;
constexpr int kStackParamCount = 11;

// The parameter at index, or nullptr for an index outside 0 .. kStackParamCount-1.
const ParamInfo* FindStackParam(int index);

struct StackSettings {
    double frames = 50.0;  // a whole number, 2 .. 1e9
    double fps = 25.0;
    double start = 0.0;
    bool vertical = false;
    bool reverse = false;
    double timeScale = 1000.0;
    double width = 0.0;  // a whole number, 0 .. 2^31 - 1
    bool mirrorHorizontal = false;
    bool mirrorVertical = false;
    quadroll::Easing easing = quadroll::Easing::kLinear;
    bool keepAlpha = false;

    // The pictures' width in a frame `frameWidth` pixels wide.
    uint32_t PictureWidth(uint32_t frameWidth) const;

    // Unknown indices, indices of the other type and null pointers are ignored.
    void Set(int index, const double* value);
    void Get(int index, double* value) const;
    void SetText(int index, const char* value);
    const char* GetText(int index) const;  // nullptr for a parameter that is not a string

    // The progress of the frame shown at `seconds` of stream time.
    float ProgressAt(double seconds) const;
};

// True for a host time that carries no time (see above): not finite, or
// before -1e9 seconds.
bool IsMissingTime(double seconds);

class StackInstance {
public:
    // nullptr when the size is unusable or memory runs out; never throws.
    static std::unique_ptr<StackInstance> Create(uint32_t width, uint32_t height);

    StackSettings& settings() { return settings_; }
    const StackSettings& settings() const { return settings_; }

    // The stream time, in seconds, this instance gives its next frame of
    // host time `time` (in time_scale units), counting when it is missing.
    double FrameSeconds(double time) const;

    // One frame at host time `time`; the input may be the output. Null
    // frames draw nothing, but the frame still counts.
    void Render(double time, const uint32_t* in, uint32_t* out);

private:
    StackInstance(uint32_t width, uint32_t height);

    uint32_t width_;
    uint32_t height_;
    StackSettings settings_;
    int64_t rendered_ = 0;       // frames handed in so far
    bool timed_ = false;         // a frame with a time was seen
    double lastSeconds_ = 0.0;   // that frame's time
    int64_t lastRendered_ = 0;   // and its number
    std::vector<uint32_t> inPlace_;
};

}  // namespace quadroll_frei0r
