// copy_plan.h - whether a join can copy the video it does not roll, and
// where it cuts.
//
// The joined clip is ONE's frames 0 .. N1-n-1, the n transition frames,
// then TWO's frames n .. N2-1 (join_plan.h). With copying, ONE's packets
// are copied up to a clean cut (packet_index.h) at frame s1 <= N1-n, TWO's
// from a clean cut at frame s2 >= n, and only the middle - ONE's frames
// s1 .. N1-n-1, the transition, TWO's frames n .. s2-1 - is encoded
// (middle_settings.h). Each part keeps its own parameter sets: the splice
// writes every part's sets in band before its first picture, so ONE and
// TWO may come from any encoder with any settings. When TWO has no clean
// cut after the transition, the middle runs to its end.
// PlanCopy says yes only when that gives exactly the frames the full encode
// would: both clips H.264 in MP4, QuickTime or Matroska files, yuv420p,
// the video their first stream, with readable parameter sets, the same
// stored size, pixel shape, turn (by quarter turns, not into Matroska),
// scan, colour tags and timescale; both at the output's rate with evenly
// spaced frames (or frames near their places, re-timed: packet_index.h)
// and as many packets as the plan counts; the output at ONE's stored
// size, pixel shape and scan, in an H.264 form. Cuts are made only at IDR
// frames that start a closed GOP (packet_index.h). Otherwise `refusal`
// says, in one line, the first thing that stands in the way.
// DescribeCopy: the plan in lines a user reads (--plan): which of the
// output's frames are copied from which clip, which are encoded, and why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/media/clip_probe.h"
#include "cli/media/copy/copy_source.h"
#include "cli/media/join_plan.h"
#include "cli/media/output_forms.h"

namespace quadroll_cli {

struct CopyPlan {
    int64_t one_cut = 0;   // s1: ONE's frames before it are copied
    int64_t two_cut = 0;   // s2: TWO's frames from it on are copied (two_frames: none)
    int64_t middle_frames = 0;
    // ONE's pictures its edit list hides (a trim's), copied before its first
    // shown frame and hidden again by the output's: packets, not frames.
    int64_t one_hidden = 0;
    // For ffmpeg's concat demuxer, in seconds of each file's own timeline:
    // where ONE's video starts, a point between the dts of the packet
    // before ONE's cut and the cut's own (copying stops at the first packet
    // at or past it), and the pts of TWO's cut.
    double one_in = 0, one_out = 0, two_in = 0;
    // Where ONE's decoder starts (ffmpeg's -ss: from the file's start, a
    // hair before the cut's pts, so the cut is the first frame kept).
    double one_seek = 0;
    std::string x264_params;  // the middle's (middle_settings.h)
    // Each copied part's reorder delay, in ticks (decode_delay.h).
    int64_t one_delay = 0, two_delay = 0;
    // TWO counts in another timescale, whose times are whole ticks of
    // ONE's: its copied part is remuxed into ONE's first.
    bool convert_two = false;
    int64_t timescale = 0;  // ticks a second of ONE's and TWO's video, the re-encoded part's too
    // When the clips' times are only near their rate's grid (NearRate), the
    // spliced video is re-timed to it in this many ticks a second, each
    // packet decoding `reorder_depth` frames before its own (0: kept as they are).
    int64_t grid_timescale = 0;
    int64_t reorder_depth = 0;
    bool retimed() const { return grid_timescale > 0; }
    bool copies_one() const { return one_cut > 0; }
};

struct CopyDecision {
    std::optional<CopyPlan> plan;
    std::string refusal;
};

// The refusal of everything but the packets (empty: none), so that clips
// that can never be copied are not read through.
std::string HeaderRefusal(const ClipInfo& one, const CopySource& a, const ClipInfo& two, const CopySource& b,
                          const JoinPlan& plan, const EncodeChoice& choice);

CopyDecision PlanCopy(const ClipInfo& one, const CopySource& a, const ClipInfo& two, const CopySource& b,
                      const JoinPlan& plan, const EncodeChoice& choice);

std::string DescribeCopy(const CopyPlan& copy, const JoinPlan& plan);

// For clips shown turned (both alike, by `rotation` degrees as ffprobe
// states it): the middle is rolled upright, as the decoders turn the clips,
// then turned back as they store their pictures by TurnBackFilter's filter
// ("transpose=clock"; empty: none), and the output states the turn again
// as ffmpeg's "rotate" tag, RotateTag (90, 180, 270; 0: none).
std::string TurnBackFilter(double rotation);
long RotateTag(double rotation);

}  // namespace quadroll_cli
