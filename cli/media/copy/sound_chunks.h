// sound_chunks.h - a long sound encoded to AAC in pieces side by side, the
// pieces then spliced into one stream laid out as one encoder's.
//
// The sound is cut every kChunkStep samples (three of AAC's 1024-sample
// frames: 64 ms at 48 kHz, a whole number of microseconds, so the splice's
// times in microseconds land on the sample and every packet follows the
// last by exactly 1024) into chunks of at least `min_samples`, at most
// `max_chunks` of them. Each chunk's encoder is also given three frames
// before its chunk and two after (none before the first, none after the
// last), so that the first frame kept from it and the last overlap-add
// with its neighbours' as one encoder's frames would, its rate control
// settled: only the coding noise differs across a joint, not the signal. Of each piece,
// `skip` samples are passed over (its encoder's input starts that early)
// and `length` kept; the first piece keeps its priming frame, as one
// encoder's stream starts with one. Lengths add up to the whole sound, so
// nothing drifts; the last piece keeps its encoder's last, short frame.
#pragma once

#include <cstdint>
#include <vector>

namespace quadroll_cli {

constexpr int64_t kAacFrame = 1024;
constexpr int64_t kChunkStep = 3 * kAacFrame;

struct SoundChunk {
    int64_t first = 0, end = 0;     // the encoder's input, in samples of the whole sound
    int64_t skip = 0, length = 0;   // of its output: samples passed over, then samples kept
};

std::vector<SoundChunk> PlanSoundChunks(int64_t samples, int max_chunks, int64_t min_samples);

}  // namespace quadroll_cli
