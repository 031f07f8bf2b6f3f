// easing_bits: the C++ easing curves' bits over a sweep, for the node test
// that holds the npm package's curves against them (easing_sweep.mjs).
//
// Usage: easing_bits OUT. Writes, for each curve in the order linear, in,
// out, in-out, the little-endian binary32 bits of
//   every frame i of n for n = 2 .. 1415 (1,001,819 positions), then
//   every t = k / 2^20 for k = 0 .. 2^20, then
//   the edges: -1, -0, 1e-300, 2^-1074, 0.5 +- 1 ulp, 1 - 2^-53, 1 + 2^-52, 2, NaN,
// through EasedFrameProgress and EasedProgress.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "render/easing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: easing_bits OUT\n");
        return 2;
    }
    const double edges[] = {-1.0,
                            -0.0,
                            1e-300,
                            std::numeric_limits<double>::denorm_min(),
                            std::nextafter(0.5, 0.0),
                            std::nextafter(0.5, 1.0),
                            1.0 - 0x1p-53,
                            1.0 + 0x1p-52,
                            2.0,
                            std::numeric_limits<double>::quiet_NaN()};
    std::vector<uint8_t> bytes;
    auto put = [&bytes](float f) {
        const uint32_t b = std::bit_cast<uint32_t>(f);
        for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<uint8_t>(b >> s));
    };
    for (quadroll::Easing e : {quadroll::Easing::kLinear, quadroll::Easing::kIn, quadroll::Easing::kOut,
                               quadroll::Easing::kInOut}) {
        for (int32_t n = 2; n <= 1415; ++n)
            for (int32_t i = 0; i < n; ++i) put(quadroll::EasedFrameProgress(e, i, n));
        for (int32_t k = 0; k <= (1 << 20); ++k) put(quadroll::EasedProgress(e, k / 1048576.0));
        for (double t : edges) put(quadroll::EasedProgress(e, t));
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
