// unrolled_pixels.h - the parts of a rolled frame that the roll left alone
// keep the clips' own yuv420p samples.
//
// A transition frame reaches the module as RGB and comes back as RGB; a
// pixel that comes back equal to the same pixel of FROM (or TO) was not
// drawn by the roll. Converting such pixels back to yuv420p would cost a
// round trip through 8-bit RGB (a level or more, worse where the clip's
// colours lie outside the RGB cube and were clipped). KeepUnrolledSamples
// takes those pixels' luma straight from the frame FROM (or TO) was decoded
// from, and the chroma of every 2 x 2 block whose pixels all match one
// side, so untouched regions leave the joint exactly as they arrived.
// `from_raw`, `to_raw` and `raw` are yuv420p frames (raw_frame.h) of the
// pictures' size; `raw` holds `rolled` converted and is patched in place.
#pragma once

#include <cstdint>

#include "cli/pictures/picture.h"

namespace quadroll_cli {

void KeepUnrolledSamples(const HostPicture& from, const uint8_t* from_raw, const HostPicture& to,
                         const uint8_t* to_raw, const HostPicture& rolled, uint8_t* raw);

}  // namespace quadroll_cli
