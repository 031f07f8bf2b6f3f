#include "tools/quadroll/media/sound_chunks.h"

#include <algorithm>

namespace quadroll_cli {

namespace {
constexpr int64_t kRoll = 2 * kAacFrame;  // given to an encoder each side of its chunk
}  // namespace

std::vector<SoundChunk> PlanSoundChunks(int64_t samples, int max_chunks, int64_t min_samples) {
    const int64_t count =
        std::max<int64_t>(1, std::min<int64_t>(max_chunks, samples / std::max<int64_t>(min_samples, 2 * kRoll)));
    std::vector<SoundChunk> chunks;
    for (int64_t j = 0; j < count; ++j) {
        // Bounds on whole frames; the last runs to the end.
        const int64_t from = samples / count * j / kAacFrame * kAacFrame;
        const int64_t to = j + 1 == count ? samples : samples / count * (j + 1) / kAacFrame * kAacFrame;
        SoundChunk c;
        c.skip = j == 0 ? 0 : kRoll;
        c.first = from - c.skip;
        c.end = j + 1 == count ? samples : to + kRoll;
        c.length = to - from;
        chunks.push_back(c);
    }
    return chunks;
}

}  // namespace quadroll_cli
