// apply_effect.h - the frame call behind the vxDLLApplyEffect export.
//
// enable == 0 returns at once without reading the request. Otherwise the
// request is checked by ResolveFrame (picture_layout.h); a request outside
// the contract draws nothing. Adapters that render through the module's own
// request path call this directly. Returns 1.
#pragma once

#include <cstdint>

#include "host/quadroll_plugin.h"

namespace quadroll {

int32_t ApplyEffect(int32_t enable, const EffRequest* request);

}  // namespace quadroll
