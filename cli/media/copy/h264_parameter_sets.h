// h264_parameter_sets.h - an H.264 stream's sequence and picture parameter
// sets, as its container holds them, so two streams can be told to share
// them before one is spliced into the other.
//
// ReadParameterSets takes a stream's extradata in either form a container
// gives: an avcC record (MP4, Matroska: version 1, then the SPS list and
// the PPS list, each entry 16-bit length + NAL unit) or an Annex B byte
// stream (MPEG-TS, raw .h264: start codes, NAL type 7 SPS, 8 PPS). It keeps
// each NAL unit's bytes whole, so equal sets mean byte-identical headers;
// the order within each list does not count. Extradata that is neither,
// or holds no SPS or no PPS, gives nullopt.
// ParseHexDump reads ffprobe's -show_data dump ("00000000: 0164 001f
// ...  .d..") back into bytes; a line it cannot read ends the dump.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quadroll_cli {

struct ParameterSets {
    std::vector<std::vector<uint8_t>> sps, pps;  // each in one fixed order
    bool operator==(const ParameterSets&) const = default;
};

std::optional<ParameterSets> ReadParameterSets(const std::vector<uint8_t>& extradata);

std::vector<uint8_t> ParseHexDump(const std::string& text);

}  // namespace quadroll_cli
