// What the composing options cost on 4-byte frames (render/rgba_options.h),
// against a memcpy of the same frame.
//
//   Options/WxH/MIRROR[/alpha]   per iteration, for each of nine progress
//                                values across the transition: the plain
//                                frame and the frame with the options (in
//                                turn first), and a memcpy of the frame,
//                                back to back, so all three see the same
//                                moment of a shared machine
// Counters:
//   extra_per_memcpy  (frame with options - plain frame) / memcpy, the sums
//                     over every timed frame: the options' own cost in
//                     memcpys of the frame
//   plain_us, options_us, memcpy_us   mean times
// Run by hand: build/release/bin/quadroll_options_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/rgba_options.h"

namespace {

using Clock = std::chrono::steady_clock;

void Options(benchmark::State& state, int32_t width, int32_t height, quadroll::Mirror mirror, bool alpha) {
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> from(bytes), to(bytes), out(bytes), copy(bytes);
    std::mt19937 random(7);
    for (size_t i = 0; i < bytes; ++i) from[i] = static_cast<uint8_t>(random()), to[i] = static_cast<uint8_t>(random());
    const quadroll::RgbaFrame frame =
        quadroll::TopDownRgbaFrame(out.data(), from.data(), to.data(), width, height,
                                   quadroll::RollStyle::kHorizontal, false);
    const quadroll::RgbaOptions options{mirror, alpha};
    const float progress[] = {0.05f, 0.15f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.85f, 0.95f};
    double plain = 0, with = 0, copied = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        for (float p : progress) {
            // Every other frame the frame with the options goes first, so
            // neither pays more often for coming after the other.
            const bool optionsFirst = (frames & 1) != 0;
            const auto t0 = Clock::now();
            if (optionsFirst) {
                quadroll::RenderRgbaFrameWith(frame, p, options);
            } else {
                quadroll::RenderRgbaFrame(frame, p);
            }
            const auto t1 = Clock::now();
            if (optionsFirst) {
                quadroll::RenderRgbaFrame(frame, p);
            } else {
                quadroll::RenderRgbaFrameWith(frame, p, options);
            }
            const auto t2 = Clock::now();
            std::memcpy(copy.data(), out.data(), bytes);
            benchmark::ClobberMemory();
            const auto t3 = Clock::now();
            const double first = std::chrono::duration<double>(t1 - t0).count();
            const double second = std::chrono::duration<double>(t2 - t1).count();
            plain += optionsFirst ? second : first;
            with += optionsFirst ? first : second;
            copied += std::chrono::duration<double>(t3 - t2).count();
            ++frames;
        }
    }
    state.counters["extra_per_memcpy"] = (with - plain) / copied;
    state.counters["plain_us"] = plain / double(frames) * 1e6;
    state.counters["options_us"] = with / double(frames) * 1e6;
    state.counters["memcpy_us"] = copied / double(frames) * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const struct {
        int32_t w, h;
    } sizes[] = {{1920, 1080}, {3840, 2160}};
    for (const auto& s : sizes) {
        for (quadroll::Mirror m : {quadroll::Mirror::kHorizontal, quadroll::Mirror::kVertical, quadroll::Mirror::kBoth}) {
            const std::string name = "Options/" + std::to_string(s.w) + "x" + std::to_string(s.h) + "/" +
                                     quadroll::MirrorName(m);
            benchmark::RegisterBenchmark(name.c_str(), Options, s.w, s.h, m, false)->Unit(benchmark::kMillisecond);
        }
        const std::string name = "Options/" + std::to_string(s.w) + "x" + std::to_string(s.h) + "/none/alpha";
        benchmark::RegisterBenchmark(name.c_str(), Options, s.w, s.h, quadroll::Mirror::kNone, true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
