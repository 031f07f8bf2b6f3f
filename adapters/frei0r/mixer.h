// mixer.h - one frei0r mixer instance: its parameters and a frame size; it
// draws straight into the host's frames.
//
// Parameters:
// Index  name      frei0r type  meaning
//   0    position  double       0 shows the first input, 1 the second; the
//                               host animates it (MLT: "position=0=0;-1=1").
//                               Stored clamped to 0..1, a NaN as 0.
//   1    vertical  bool         off: quarters roll sideways; on: across rows
//   2    reverse   bool         plays the roll backwards, inputs' roles swapped
//   3    horizontal mirror  bool  the roll mirrored left and right
//   4    vertical mirror    bool  the roll mirrored top and bottom
//   5    easing    string       linear, in, out or in-out (render/easing.h):
//                               the frame at position p is drawn at e(p);
//                               another text leaves the easing as it was
//   6    keep alpha  bool       each output pixel keeps the alpha of the
//                               input pixel it shows (else alpha 0xFF)
// Parameters are only ever added at the end: stored MLT and Kdenlive
// projects address them by index. A frei0r bool is a double; 0.5 and above
// is on (the frei0r convention). Values are read and written through the
// untyped pointers of the frei0r calls, which point at a double, or for the
// string at a char pointer (f0r_param_string).
//
// Mirror and keep alpha are drawn as render/rgba_options.h composes them;
// with both off, a frame is exactly what it was before they existed.
//
// Frames: the renderer's 4-byte form (render/rgba_frame.h) draws the roll
// in the host's output frame from the host's input frames, converting
// nothing: a top-down frame is drawn as the bottom-up picture the editor
// would hand the module, so the quarters sit where the editor shows them
// and every frame equals the module's on the converted pictures.
//
// Instances: Create allocates a frame for an input that is also the output
// (an in-place host), which is copied there first; Render allocates nothing
// and keeps nothing from one frame to the next, so a host may ask for
// frames in any order and repeat them. The settings are what the
// host last set. An instance serves one thread at a time (the frei0r rule);
// a host that renders in parallel builds one instance per thread.
//
// Sizes: a zero width or height gives an instance that draws nothing. A size
// whose picture cannot be addressed the way the editor addresses it (stride
// x height beyond 2^31 - 1 bytes), whose 4-byte rows are beyond 2^31 - 1
// bytes (536,870,912 pixels wide and more), or that cannot be allocated
// gives no instance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/easing.h"
#include "render/rgba_options.h"

namespace quadroll_frei0r {

constexpr int kParamPosition = 0;
constexpr int kParamVertical = 1;
constexpr int kParamReverse = 2;
constexpr int kParamMirrorHorizontal = 3;
constexpr int kParamMirrorVertical = 4;
constexpr int kParamEasing = 5;
constexpr int kParamKeepAlpha = 6;
constexpr int kParamCount = 7;

struct ParamInfo {
    const char* name;
    int type;  // F0R_PARAM_*
    const char* explanation;
};

// The parameter at index, or nullptr for an index outside 0 .. kParamCount-1.
const ParamInfo* FindParam(int index);

// What the parameters say, in the module's terms.
struct MixerSettings {
    double position = 0.0;  // 0 .. 1
    bool vertical = false;
    bool reverse = false;
    bool mirrorHorizontal = false;
    bool mirrorVertical = false;
    quadroll::Easing easing = quadroll::Easing::kLinear;
    bool keepAlpha = false;

    float Progress() const;        // the eased position as the module's 32-bit progress

    // Unknown indices, indices of the other type and null pointers are ignored.
    void Set(int index, const double* value);
    void Get(int index, double* value) const;
    void SetText(int index, const char* value);
    const char* GetText(int index) const;  // nullptr for a parameter that is not a string
};

class MixerInstance {
public:
    // nullptr when the size is unusable or memory runs out; never throws.
    static std::unique_ptr<MixerInstance> Create(uint32_t width, uint32_t height);

    MixerSettings& settings() { return settings_; }
    const MixerSettings& settings() const { return settings_; }

    // One frame: from (first input) and to (second input) are width x height
    // RGBA frames, top line first; out receives the rendered frame with
    // alpha 0xFF, or with the inputs' alpha when keep alpha is on. Any of the three may be the same buffer. An output that
    // overlaps two different inputs (frames overlapping in part, which no
    // host hands over) is left as it is. With a null pointer among them
    // nothing is read or written. Frames of another size than
    // the instance's cannot be detected (frei0r passes no size).
    void Render(const uint32_t* from, const uint32_t* to, uint32_t* out);

private:
    MixerInstance(uint32_t width, uint32_t height);

    uint32_t width_;
    uint32_t height_;
    MixerSettings settings_;
    std::vector<uint32_t> inPlace_;  // an input that is also the output
};

}  // namespace quadroll_frei0r
