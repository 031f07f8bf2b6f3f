// packet_index.h - a video stream's packets as ffprobe lists them, and the
// places where the stream can be cut and spliced without re-encoding.
//
// ParsePacketList reads ffprobe's "-show_entries packet=pts,dts,size,pos,flags
// -of csv=p=0" lines ("pts,dts,size,pos,K_", or "pts,dts,K_" without the
// place) in decoding order; a dts may be unknown ("N/A", as Matroska's
// first packets are), a pts may not; a line it cannot read gives nullopt. Packets are counted in output frames by their display
// order: frame i is the shown packet with the i-th smallest pts; hidden
// ones (`discard`) are no frame, and no cut falls at one. VisibleFrames
// counts the shown ones.
// ConstantRate holds when frame i shows at the first frame's time plus i
// frames at `rate`, to the tick when a frame is a whole number of ticks,
// else within a tick (Matroska's milliseconds at 29.97 fps), and the known
// decoding times rise: then frame i of the clip is frame i of the output,
// with nothing dropped or repeated.
// NearRate holds when, instead, every frame shows less than half a frame
// from its time on that grid (a grid through the first frame), one frame a
// place, and the known decoding times rise: times rounded to the
// millisecond (33 and 34 ms steps at 30 fps, as Matroska keeps them).
// Frame i is then still the output's frame i, as the full encode's nearest-
// frame conversion takes it, and re-timed to the grid (GridTimescale) it
// shows when it should.
// GridTimescale: the ticks a second in which every frame of `rate` is a
// whole number of ticks, at least 10000 (25 fps: 12800, 30000/1001: 30000),
// as ffmpeg's MP4 muxer picks them; 0 when the rate is unknown or a frame
// would not fit.
// ReorderDepth: by how many packets decoding runs ahead of showing at most
// (0 without B-frames), among the shown ones: a re-timed packet k decodes
// at frame k - depth.
// A cut at a key frame K is clean when the GOP K starts is closed: every
// packet before K in decoding order shows before K, and every packet from
// K on shows at K or later, and K is an IDR picture (a key frame marked
// `not_idr`, an open GOP's I frame, lets later pictures refer across it
// even when the timestamps look closed, as x264's B-pyramid makes them).
// Then the packets before K decode to frames 0 .. K-1 alone and those from
// K on to the rest, without the others.
// CutAtOrBefore / CutAtOrAfter find the latest clean cut at or before a
// frame and the earliest at or after one, among those whose packet and the
// one before it have known decoding times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/media/clip_probe.h"

namespace quadroll_cli {

constexpr int64_t kUnknownTime = INT64_MIN;

struct Packet {
    int64_t pts = 0, dts = 0;  // dts may be kUnknownTime
    bool key = false;
    bool not_idr = false;      // a key frame whose picture is not IDR
    // Hidden by the file's edit list (flag "D"): a clip trimmed by stream
    // copy keeps the pictures from the key frame before its start, which
    // decode the first shown ones but are not shown themselves.
    bool discard = false;
    int64_t size = 0, pos = -1;  // bytes, and where in the file (-1: unknown)
};

struct PacketIndex {
    Rate time_base;  // seconds per tick, as num/den (1/12800)
    std::vector<Packet> packets;  // in decoding order
};

// Where a stream is cut: the key frame's place in display order and in
// decoding order, its pts, and the dts of the packet before it (when any).
struct Cut {
    int64_t frame = 0;
    int64_t packet = 0;
    int64_t pts = 0, dts = 0;
    int64_t previous_dts = 0;
};

std::optional<std::vector<Packet>> ParsePacketList(const std::string& text);

int64_t VisibleFrames(const PacketIndex& index);
bool ConstantRate(const PacketIndex& index, const Rate& rate);
bool NearRate(const PacketIndex& index, const Rate& rate);
int64_t GridTimescale(const Rate& rate);
int64_t ReorderDepth(const PacketIndex& index);

std::optional<Cut> CutAtOrBefore(const PacketIndex& index, int64_t frame);
std::optional<Cut> CutAtOrAfter(const PacketIndex& index, int64_t frame);

// Seconds of `ticks` in the index's time base.
double Seconds(const PacketIndex& index, int64_t ticks);

}  // namespace quadroll_cli
