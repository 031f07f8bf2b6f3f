// roll_transition.h - the scene transition "Four-piece roll": its
// description for obs_register_source.
//
// Settings (obs_data of the transition):
//   style        int   0 horizontal (quarters roll sideways), 1 vertical
//   reverse      bool  played backwards, the two scenes' roles exchanged
//   draw_on_cpu  bool  draw with the CPU path even where the effect runs;
//                      not among the properties, for tests and comparison
// The frame at transition time t is the module's frame at progress t on
// the two scenes' pictures: A (the scene left) at t = 0, B at t = 1. The
// sound crossfades linearly.
#pragma once

#include <obs-module.h>

namespace quadroll_obs {

inline constexpr const char* kTransitionId = "quadroll_four_piece_roll";

obs_source_info RollTransitionInfo();

}  // namespace quadroll_obs
