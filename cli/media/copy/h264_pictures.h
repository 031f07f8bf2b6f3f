// h264_pictures.h - which of an H.264 stream's key frames are IDR pictures,
// read from the file's own bytes.
//
// A container flags as "key" every picture a player may start at, and for
// an open GOP that includes I pictures that are not IDR: pictures after
// them may still refer to pictures before, so a cut there decodes wrongly.
// NalLengthSize gives the length field's size (1, 2 or 4 bytes) from an
// avcC record, 0 when it is not one. HoldsIdrSlice says whether a packet
// of length-prefixed NAL units holds an IDR slice (NAL type 5); nullopt
// when the lengths do not add up. MarkNonIdrKeys reads each key packet of
// `index` at its place in `path` and marks those that hold no IDR slice
// (and those it cannot read: a cut is only taken where it is known good).
// In a Matroska file a packet's place is where its block's payload starts
// (its track number, time and flags, then the frame: video is not laced).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/media/copy/packet_index.h"

namespace quadroll_cli {

int NalLengthSize(const std::vector<uint8_t>& avcc);

std::optional<bool> HoldsIdrSlice(const std::vector<uint8_t>& packet, int length_size);

void MarkNonIdrKeys(const std::string& path, int length_size, bool matroska, PacketIndex* index);

}  // namespace quadroll_cli
