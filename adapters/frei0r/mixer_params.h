// mixer_params.h - the three parameters the mixer offers a frei0r host.
//
// Index  name      frei0r type  meaning
//   0    position  double       0 shows the first input, 1 the second; the
//                               host animates it (MLT: "position=0=0;-1=1").
//                               Stored clamped to 0..1, a NaN as 0.
//   1    vertical  bool         off: quarters roll sideways; on: across rows
//   2    reverse   bool         plays the roll backwards, inputs' roles swapped
// A frei0r bool is a double; 0.5 and above is on (the frei0r convention).
// Values are read and written through the untyped pointers of the frei0r
// calls, which point at a double for all three parameters.
#pragma once

#include <cstdint>

namespace quadroll_frei0r {

constexpr int kParamPosition = 0;
constexpr int kParamVertical = 1;
constexpr int kParamReverse = 2;
constexpr int kParamCount = 3;

struct ParamInfo {
    const char* name;
    int type;  // F0R_PARAM_*
    const char* explanation;
};

// The parameter at index, or nullptr for an index outside 0 .. kParamCount-1.
const ParamInfo* FindParam(int index);

// What the three parameters say, in the module's terms.
struct MixerSettings {
    double position = 0.0;  // 0 .. 1
    bool vertical = false;
    bool reverse = false;

    float Progress() const;      // position as the request's 32-bit progress
    uint32_t EffectFlags() const;  // EFFECT_FLAG_HORIZONTAL or _VERTICAL
    uint8_t Options() const;       // 0 or EFFECT_OPTION_REVERSE

    // Unknown indices and null pointers are ignored.
    void Set(int index, const double* value);
    void Get(int index, double* value) const;
};

}  // namespace quadroll_frei0r
