/*
 * Supplies the benchmarks with their frame positions, picture sets and optional second build.
 * Picture sets and the second module are made on first use and kept in function statics, so
 * repeated benchmarks reuse the same memory.
 */
#include "bench/bench_cases.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace bench {

std::vector<float> Transition() {
    std::vector<float> progress;
    for (int i = 1; i <= kFrames; ++i) progress.push_back(static_cast<float>(i) / static_cast<float>(kFrames + 1));
    return progress;
}

// Upper bounds belong to the earlier phase: progress 0.25 is phase 1 forward, but reversed it
// becomes 75 percent and so phase 3.
int PhaseOf(float progress, uint8_t options) {
    float framePercent = progress * 100.0f;
    if (options & EFFECT_OPTION_REVERSE) framePercent = 100.0f - framePercent;
    if (framePercent <= 25.0f) return 1;
    if (framePercent <= 50.0f) return 2;
    if (framePercent <= 75.0f) return 3;
    return 4;
}

std::vector<Pictures*> SharedPictures(const Size& size, int sets) {
    static std::map<std::pair<int32_t, int32_t>, std::vector<std::unique_ptr<Pictures>>> cache;
    auto& made = cache[{size.width, size.rows}];
    // The cache only grows, and the seed follows the set's index. The unique_ptrs keep pointers
    // handed out earlier valid when the vector reallocates.
    while (static_cast<int>(made.size()) < sets) {
        made.push_back(std::make_unique<Pictures>(size.width, size.rows, static_cast<uint32_t>(made.size()) + 1));
    }
    std::vector<Pictures*> out;
    for (int k = 0; k < sets; ++k) out.push_back(made[static_cast<size_t>(k)].get());
    return out;
}

vxDLLApplyEffectFn OtherModule() {
    static const vxDLLApplyEffectFn other = []() -> vxDLLApplyEffectFn {
        const char* path = std::getenv("QUADROLL_COMPARE");
        return path != nullptr && *path != '\0' ? LoadApplyEffect(path) : nullptr;
    }();
    return other;
}

}  // namespace bench
