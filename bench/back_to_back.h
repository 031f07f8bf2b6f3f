// back_to_back.h - the benchmarks that render as hosts do, frames back to
// back (bench/back_to_back.cpp lists them and their counters).
#pragma once

namespace bench {

void RegisterBackToBack();

}  // namespace bench
