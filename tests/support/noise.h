// noise.h - cheap reproducible noise for test pictures (header only, so the
// Windows and big-endian test builds share it).
//
// A splitmix64 sequence: one step gives 64 bits, which fill 8 bytes, lowest
// byte first. The bytes depend only on the seed and their position, on
// every platform and byte order, so a seed names the same pictures in the
// DLL under Wine, under qemu and natively. Filling a buffer costs about a
// shift per byte, not a generator call, so the comparisons, not the
// noise, are what a test spends its time on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The comparisons' own loops (filling, converting and comparing buffers)
// are single-threaded plumbing: ThreadSanitizer watching each of their bytes
// was most of its time, and none of what it is there for. The code under
// test and the literal renderer stay instrumented.
#if defined(__SANITIZE_THREAD__)
#define QUADROLL_TEST_PLUMBING __attribute__((no_sanitize("thread")))
#else
#define QUADROLL_TEST_PLUMBING
#endif

namespace testing_support {

class SplitMix64 {
public:
    explicit SplitMix64(uint64_t seed) : state_(seed) {}
    uint64_t operator()() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t state_;
};

// `count` bytes of noise from `seed`.
QUADROLL_TEST_PLUMBING inline void FillNoise(uint8_t* bytes, size_t count, uint64_t seed) {
    SplitMix64 next(seed);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t v = next();
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        std::memcpy(bytes + i, &v, 8);  // lowest byte first on either byte order
    }
    if (i < count) {
        const uint64_t v = next();
        for (size_t k = 0; k < 8 && i + k < count; ++k) bytes[i + k] = static_cast<uint8_t>(v >> (8 * k));
    }
}

inline void FillNoise(std::vector<uint8_t>& bytes, uint64_t seed) { FillNoise(bytes.data(), bytes.size(), seed); }

// Noise in which about one byte in four is 0 or 255 (half each), so
// darkening and clamping meet their ends often.
QUADROLL_TEST_PLUMBING inline void FillNoiseWithEnds(uint8_t* bytes, size_t count, uint64_t seed) {
    SplitMix64 next(seed);
    for (size_t i = 0; i < count; i += 8) {
        const uint64_t values = next(), choice = next();
        for (size_t k = 0; k < 8 && i + k < count; ++k) {
            const auto c = static_cast<unsigned>(choice >> (8 * k));
            bytes[i + k] = (c & 3) != 0 ? static_cast<uint8_t>(values >> (8 * k)) : (c & 4) != 0 ? 0 : 255;
        }
    }
}

inline void FillNoiseWithEnds(std::vector<uint8_t>& bytes, uint64_t seed) {
    FillNoiseWithEnds(bytes.data(), bytes.size(), seed);
}

}  // namespace testing_support
