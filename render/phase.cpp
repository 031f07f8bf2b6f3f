/*
 * Maps progress to a percentage, finds its quarter by comparing float bits as integers, then
 * stretches that quarter to 0 to 100.
 */
#include "render/phase.h"

#include <bit>

namespace quadroll {

uint32_t FloatBits(float value) { return std::bit_cast<uint32_t>(value); }

float FramePercent(float progress, bool reverse) {
    float framePercent = progress * 100.0f;
    if (reverse) framePercent = 100.0f - framePercent;
    return framePercent;
}

int32_t ChoosePhase(float framePercent) {
    // Upper bounds of phases 1 to 4: the patterns of 25, 50, 75 and 100.
    constexpr int32_t kBounds[4] = {0x41C80000, 0x42480000, 0x42960000, 0x42C80000};
    const auto pattern = static_cast<int32_t>(FloatBits(framePercent));
    for (int32_t phase = 1; phase <= 4; ++phase) {
        // Non-negative floats order like their bit patterns: 30.0f is 0x41F00000, above the first
        // bound but not the second, so phase 2, where PhasePercent gives (30 - 25) x 4 = 20.
        if (!(pattern > kBounds[phase - 1])) return phase;
    }
    return 0;
}

float PhasePercent(float framePercent, int32_t phase) {
    switch (phase) {
        case 1: return framePercent * 4.0f;
        case 2: return (framePercent - 25.0f) * 4.0f;
        case 3: return (framePercent - 50.0f) * 4.0f;
        default: return (framePercent - 75.0f) * 4.0f;
    }
}

}  // namespace quadroll
