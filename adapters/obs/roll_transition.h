// roll_transition.h - the scene transition "Four-piece roll": its
// description for obs_register_source.
//
// Settings (obs_data of the transition):
//   style        int   0 horizontal (quarters roll sideways), 1 vertical
//   reverse      bool  played backwards, the two scenes' roles exchanged
//   mirror       int   0 none, 1 left and right, 2 top and bottom, 3 both
//                      (render/mirror.h)
//   easing       string  linear, in, out or in-out (render/easing.h)
//   keep_alpha   bool  each pixel keeps the alpha of the pixel it shows
//   draw_on_cpu  bool  draw with the CPU path even where the effect runs;
//                      not among the properties, for tests and comparison
// The frame at transition time t is the module's frame at progress e(t) on
// the two scenes' pictures: A (the scene left) at t = 0, B at t = 1; with
// linear easing, progress t. A mirror and kept alpha are composed as
// render/rgba_options.h defines them, by the effect and the CPU path
// alike, on every canvas. The sound crossfades linearly.
#pragma once

#include <obs-module.h>

namespace quadroll_obs {

inline constexpr const char* kTransitionId = "quadroll_four_piece_roll";

obs_source_info RollTransitionInfo();

}  // namespace quadroll_obs
