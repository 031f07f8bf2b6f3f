/*
 * Keeps the table of parameters and translates between the host's doubles, the stored settings and
 * the values a render request takes. Set normalises on the way in, so Get returns the stored form
 * and not the number passed: 0.7 written to a switch reads back as 1.0. The request values are
 * worked out from the fields at each call, so nothing needs refreshing after a Set.
 */
#include "adapters/frei0r/mixer_params.h"

#include <frei0r.h>

#include "host/quadroll_plugin.h"

namespace quadroll_frei0r {

namespace {

// FindParam uses the index directly, so the rows must stay in the order of the kParam constants.
constexpr ParamInfo kParams[kParamCount] = {
    {"position", F0R_PARAM_DOUBLE, "Position in the transition: 0 shows the first input, 1 the second"},
    {"vertical", F0R_PARAM_BOOL, "Roll the quarters across rows instead of sideways"},
    {"reverse", F0R_PARAM_BOOL, "Play the roll backwards: the second input unrolls over the first, last quarter first"},
};

// A NaN compares false and therefore counts as off.
bool IsOn(double value) { return value >= 0.5; }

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
    // Read before the index is looked at, so value must point at a readable double even when the
    // index is unknown.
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

}  // namespace quadroll_frei0r
