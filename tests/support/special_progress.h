// special_progress.h - progress values (binary32 patterns) that sit on or
// next to one of the renderer's decisions: the ends, each quarter's bound
// and its neighbours, one value inside each phase, the non-finite patterns,
// the extremes and values outside 0 .. 1. The differential test draws from
// this table, and fuzz/make_corpus.py reads it to write its progress seeds,
// so the two cannot drift apart. One entry a line, as make_corpus.py parses it.
#pragma once

#include <cstdint>

namespace testing_support {

struct SpecialProgress {
    const char* name;
    uint32_t bits;
};

inline constexpr SpecialProgress kSpecialProgress[] = {
    {"plus_zero", 0x00000000u},
    {"minus_zero", 0x80000000u},
    {"tiny", 0x00000001u},
    {"minus_tiny", 0x80000001u},
    {"largest_subnormal", 0x007FFFFFu},
    {"phase1", 0x3E19999Au},
    {"below_quarter", 0x3E7FFFFFu},
    {"quarter", 0x3E800000u},
    {"above_quarter", 0x3E800001u},
    {"point_three", 0x3E99999Au},
    {"phase2", 0x3EB33333u},
    {"below_half", 0x3EFFFFFFu},
    {"half", 0x3F000000u},
    {"above_half", 0x3F000001u},
    {"phase3", 0x3F19999Au},
    {"below_three_quarters", 0x3F3FFFFFu},
    {"three_quarters", 0x3F400000u},
    {"above_three_quarters", 0x3F400001u},
    {"phase4", 0x3F59999Au},
    {"below_one", 0x3F7FFFFFu},
    {"one", 0x3F800000u},
    {"above_one", 0x3F800001u},
    {"one_and_half", 0x3FC00000u},
    {"point_one", 0x3DCCCCCDu},
    {"minus_half", 0xBF000000u},
    {"largest", 0x7F7FFFFFu},
    {"minus_largest", 0xFF7FFFFFu},
    {"plus_inf", 0x7F800000u},
    {"minus_inf", 0xFF800000u},
    {"nan", 0x7FC00000u},
    {"minus_nan", 0xFFC00000u},
    {"signalling_nan", 0x7F800001u},
};

}  // namespace testing_support
