// quadroll_mix.h - quadrollmix, the four-piece roll as a GStreamer element.
//
// A GstVideoAggregator with request pads sink_0 (the picture the transition
// starts from) and sink_1 (the one it ends on), at most two; any raw video
// comes in through convert pads, scaled to the output size, and the output
// is RGBA at the size of sink_0 and a fixed non-zero frame rate (sink_0's,
// else 25/1; downstream caps may ask for another; 0/1 is refused, since an
// aggregator without a frame duration would produce frames without end).
// Properties: position (0 .. 1, controllable), duration and offset
// (nanoseconds; duration > 0 takes the progress from the output time,
// mix_progress.h), style (horizontal, vertical), reverse. Each frame's
// bytes are the module's for the same pictures and progress
// (render/rgba_frame.h), alpha 0xFF. A pad without a frame (its stream
// ended) shows the other input as it is, alpha 0xFF; with neither the
// frame is opaque black.
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

GType quadroll_mix_get_type(void);
#define QUADROLL_TYPE_MIX (quadroll_mix_get_type())

GType quadroll_mix_style_get_type(void);

G_END_DECLS
