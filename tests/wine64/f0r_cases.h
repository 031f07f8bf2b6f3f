// f0r_cases.h - one fixed list of frei0r frames, the same on every build.
//
// The Windows frei0r host (f0r_host, under Wine) and the Linux check
// (f0r_parity) each build this list, render it with their plug-in and
// compare the frames, so the list depends on nothing but this code:
// std::mt19937 (fully specified), integer arithmetic, and positions built
// from bit patterns. The input frames are MakePicture(0) and MakePicture(1)
// of tests/frei0r at the case's size, both with noisy alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/frei0r/rgba_image.h"

namespace wine64_tests {

struct F0rCase {
    uint32_t width, height;
    double position;  // the frei0r "position" parameter
    bool vertical, reverse;
};

// Every size in every style, forward and reversed, at positions 0 and 1,
// the phase edges 0.25 / 0.5 / 0.75 and their float neighbours (the
// plug-in hands the module a float), and random positions; the largest
// size, 1921x1081, at a few of them only, to keep the frames file small.
std::vector<F0rCase> F0rCases();

// The two input frames of a case.
frei0r_testing::RgbaImage FirstInput(const F0rCase& c);
frei0r_testing::RgbaImage SecondInput(const F0rCase& c);

// A stored frame starts with the case as 6 little-endian words (width,
// height, the position's bit pattern low and high, vertical, reverse),
// then width * height * 4 bytes of the output frame.
constexpr size_t kCaseWords = 6;
void DescribeCase(const F0rCase& c, uint32_t words[kCaseWords]);

}  // namespace wine64_tests
