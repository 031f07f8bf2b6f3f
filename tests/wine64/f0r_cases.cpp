/*
 * Builds the shared case list by nesting sizes, positions and the two flags in a fixed order, with
 * the random positions drawn from one generator that has a constant seed. That generator runs on
 * from size to size, so adding a size or changing how many draws one makes shifts the random
 * positions of every later size. The input pictures and the header words are computed from the
 * case alone, so a writer and a reader that walk the list in step agree on each frame.
 */
#include "tests/wine64/f0r_cases.h"

#include <cstring>
#include <random>

namespace wine64_tests {

namespace {

struct Size {
    uint32_t width, height;
    // True gives 17 positions, so 68 cases with the two flags; false gives 3 positions, so 12
    // cases.
    bool allPositions;
};

const Size kSizes[] = {{1, 1, true},    {2, 1, true},     {1, 3, true},      {3, 2, true},      {7, 5, true},
                       {16, 9, true},   {33, 17, true},   {101, 57, true},   {320, 181, true},  {1921, 1081, false}};

// A float's value as a double: the positions the module's progress can
// take exactly.
double FromFloatBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return static_cast<double>(f);
}

std::vector<double> Positions(bool all, std::mt19937& rng) {
    // 0, 1, 0.25, 0.5, 0.75 and the float just below and above each edge.
    const uint32_t kEdges[] = {0x00000000u, 0x3F800000u, 0x3E800000u, 0x3E7FFFFFu, 0x3E800001u, 0x3F000000u,
                               0x3EFFFFFFu, 0x3F000001u, 0x3F400000u, 0x3F3FFFFFu, 0x3F400001u};
    std::vector<double> positions;
    if (all) {
        for (uint32_t bits : kEdges) positions.push_back(FromFloatBits(bits));
        // A double just below 1 narrows to 1.0f; the smallest double above
        // 0 narrows to 0.
        positions.push_back(0x1.fffffffffffffp-1);
        positions.push_back(0x1p-1074);
    } else {
        positions.push_back(FromFloatBits(0x3E800001u));
        positions.push_back(FromFloatBits(0x3F3FFFFFu));
    }
    // Random positions: 53 random bits scaled into [0, 1).
    for (int i = 0; i < (all ? 4 : 1); ++i) {
        // Two separate declarators, so the high half is drawn first; two calls inside one
        // expression would leave their order to the compiler.
        const uint64_t high = rng(), low = rng();
        // The shift keeps 53 bits, which a double holds exactly, so the largest result is 1 -
        // 2^-53 and never 1.
        positions.push_back(static_cast<double>(((high << 32) | low) >> 11) * 0x1p-53);
    }
    return positions;
}

}  // namespace

std::vector<F0rCase> F0rCases() {
    std::vector<F0rCase> cases;
    std::mt19937 rng(20261224u);
    for (const Size& s : kSizes)
        for (double position : Positions(s.allPositions, rng))
            for (bool vertical : {false, true})
                for (bool reverse : {false, true}) cases.push_back({s.width, s.height, position, vertical, reverse});
    return cases;
}

frei0r_testing::RgbaImage FirstInput(const F0rCase& c) { return frei0r_testing::MakePicture(0, c.width, c.height, true); }

frei0r_testing::RgbaImage SecondInput(const F0rCase& c) {
    return frei0r_testing::MakePicture(1, c.width, c.height, true);
}

void DescribeCase(const F0rCase& c, uint32_t words[kCaseWords]) {
    uint64_t bits;
    std::memcpy(&bits, &c.position, 8);
    words[0] = c.width;
    words[1] = c.height;
    // Low half first: position 1.0 has the bits 0x3FF0000000000000 and gives 0, then 0x3FF00000.
    words[2] = static_cast<uint32_t>(bits);
    words[3] = static_cast<uint32_t>(bits >> 32);
    words[4] = c.vertical;
    words[5] = c.reverse;
}

}  // namespace wine64_tests
