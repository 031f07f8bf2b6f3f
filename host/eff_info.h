// eff_info.h - fills the host's EffInfo record (layout in quadroll_plugin.h).
//
// Writes the three texts and the nine words and nothing else; a null info
// writes nothing. Every call writes the same bytes. Returns 1.
#pragma once

#include <cstdint>

#include "host/quadroll_plugin.h"

namespace quadroll {

int32_t DescribeEffect(EffInfo* info);

}  // namespace quadroll
