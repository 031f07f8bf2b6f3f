// decode_delay.h - the decoding times of parts spliced one after another,
// made to follow each other evenly.
//
// A part's reorder delay is the ticks by which its first packet's decoding
// time comes before its showing time: 0 without B-frames, two frames for
// x264's B-pyramid. Spliced as they are, a part after one of smaller delay
// has decoding times that fall back; the muxer then squeezes them into
// one-tick steps, and a player that times frames by their decoding steps
// (an MP4 sample's duration) shows the frame before as good as never. So
// every part's decoding times are moved back to the largest delay among
// them: showing times stay, every step is one frame again.
// PartDelay: a part's packet count (in decoding order) and its delay, in
// the output's ticks. DecodeTimeShift gives the value of ffmpeg's `setts`
// bitstream filter that moves them (N counts packets from 0; the showing
// times are named too, as the filter would otherwise set them from its
// `ts`, the decoding time), empty when
// all delays are equal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/media/copy/packet_index.h"

namespace quadroll_cli {

struct PartDelay {
    int64_t packets = 0;
    int64_t delay = 0;
};

// The delay of the part that starts at packet `first` of `index` (a key
// frame that opens a closed GOP); -1 when its decoding time is not known
// (Matroska stores none: a muxer then guesses them, and there is nothing
// to move).
int64_t DelayAt(const PacketIndex& index, size_t first);

std::string DecodeTimeShift(const std::vector<PartDelay>& parts);

}  // namespace quadroll_cli
