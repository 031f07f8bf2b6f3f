// x264_settings.h - the settings an H.264 stream was made with, when x264
// made it, as options that make x264 write the same headers again.
//
// x264 writes its settings into the stream's first picture, as text in an
// SEI message: "x264 - core 164 ... - options: cabac=1 ref=3 deblock=1:0:0
// ... crf=23.0 ...". FindX264Options finds that text (what follows
// "options: ", up to the message's end) in a packet's bytes; empty when
// there is none. X264ParamsFor turns it into an -x264-params value: every
// setting that shapes the sequence and picture parameter sets (entropy
// coder, references, B-frames and pyramid, weighted prediction, 8x8
// transform, quantiser matrices, chroma QP offset, interlacing, key frame
// interval, rate control and its initial QP, VBV and HRD) and those that
// shape the pictures' quality, so a part re-encoded with them matches the
// rest. x264 lowers the chroma QP offset it writes for psy-RD and psy
// trellis; the offset given back is the one it was given. Settings it
// cannot take back (analyse's bit masks, threads) are left to their
// defaults; a GOP is always closed (open-gop=0), so a cut can follow it.
// A copying join encodes its middle with them (middle_settings.h), so the
// middle is coded as ONE is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quadroll_cli {

std::string FindX264Options(const std::vector<uint8_t>& packet);

std::string X264ParamsFor(const std::string& options);

}  // namespace quadroll_cli
