#include "cli/media/copy/sound_chunks.h"

#include <algorithm>

namespace quadroll_cli {

namespace {
// Given to an encoder before its chunk and after it. Three frames before
// are 64 ms at 48 kHz, a whole number of microseconds, as the concat
// list's times are written.
constexpr int64_t kLead = 3 * kAacFrame, kTail = 2 * kAacFrame;
}  // namespace

std::vector<SoundChunk> PlanSoundChunks(int64_t samples, int max_chunks, int64_t min_samples) {
    const int64_t count =
        std::max<int64_t>(1, std::min<int64_t>(max_chunks, samples / std::max<int64_t>(min_samples, 2 * kChunkStep)));
    std::vector<SoundChunk> chunks;
    for (int64_t j = 0; j < count; ++j) {
        // Bounds on whole steps; the last runs to the end.
        const int64_t from = samples / count * j / kChunkStep * kChunkStep;
        const int64_t to = j + 1 == count ? samples : samples / count * (j + 1) / kChunkStep * kChunkStep;
        SoundChunk c;
        c.skip = j == 0 ? 0 : kLead;
        c.first = from - c.skip;
        c.end = j + 1 == count ? samples : to + kTail;
        c.length = to - from;
        chunks.push_back(c);
    }
    return chunks;
}

}  // namespace quadroll_cli
