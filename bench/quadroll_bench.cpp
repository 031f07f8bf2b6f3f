// Frames of the four-piece roll against a memcpy of the same rectangle.
//
// The main figures render as hosts do, frames back to back
// (bench/back_to_back.cpp). This file keeps the other views:
//   Memcpy/WxH                    the baseline alone: a memcpy per row of the
//                                 rectangle, from one picture into the output
//   Transition/WxH/STYLE/DIR      a whole transition, each frame followed by
//                                 the baseline memcpy on the same pictures
//   Phase/WxH/STYLE/DIR/pN        the 16 frames of that transition in phase N
//   WorstFrame/WxH/STYLE/DIR      the transition's slowest frame alone
//   Threads/WxH/STYLE, MemcpyThreads/WxH
//                                 every thread its own three pictures, frames
//                                 (or copies) back to back; the rates add up
//
// Timing a memcpy right after each frame lets both see the same moment of a
// shared machine, but each frame then starts from caches the copy left, which
// no host does. Their counters:
//   ratio        mean frame time / mean memcpy time
//   ratio_med    per frame the median of frame time / its memcpy's time,
//                averaged over the frames (robust to bursts of other load)
//   worst        the largest of the frames' median ratios (ratio_med before
//                it is averaged): the costliest frame against its memcpy
//   p1 .. p4     ratio over the frames of each phase (Transition only)
//   memcpy_GBps  bytes of the rectangle / mean memcpy time
//   frame_us, memcpy_us
// bytes_per_second is the renderer's: rectangle bytes / mean frame time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/back_to_back.h"
#include "bench/bench_cases.h"

namespace {

using namespace bench;

Pictures& SharedSet(const Size& size) { return *SharedPictures(size, 1)[0]; }

struct Timed {
    double frame, copy;  // seconds
};

// One frame, then the baseline memcpy on the same pictures.
Timed FrameThenCopy(vxDLLApplyEffectFn apply, const EffRequest& request, bench::Pictures& pictures) {
    const auto t0 = Clock::now();
    apply(1, &request);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    pictures.CopyRectangle();
    benchmark::ClobberMemory();
    return {Seconds(t0, t1), Seconds(t1, Clock::now())};
}

// Times each of `progress` as a frame and a memcpy after it, and reports
// the counters described at the top.
void RunFrames(benchmark::State& state, const Size& size, uint32_t flags, uint8_t options,
               const std::vector<float>& progress, bool phaseCounters) {
    Pictures& pictures = SharedSet(size);
    const auto apply = bench::ApplyEffect();
    std::vector<EffRequest> requests;
    for (float p : progress) requests.push_back(pictures.Request(p, flags, options));

    const size_t count = requests.size();
    std::vector<std::vector<double>> pairRatios(count);
    double frameSum = 0, copySum = 0;
    double phaseFrame[5] = {}, phaseCopy[5] = {};
    for (auto _ : state) {
        double iteration = 0;
        for (size_t i = 0; i < count; ++i) {
            const auto [frame, copy] = FrameThenCopy(apply, requests[i], pictures);
            iteration += frame;
            frameSum += frame;
            copySum += copy;
            pairRatios[i].push_back(frame / copy);
            const int phase = PhaseOf(progress[i], options);
            phaseFrame[phase] += frame;
            phaseCopy[phase] += copy;
        }
        state.SetIterationTime(iteration);
    }
    const double frames = static_cast<double>(state.iterations()) * static_cast<double>(count);
    const double bytes = static_cast<double>(pictures.RectBytes());
    state.SetBytesProcessed(static_cast<int64_t>(frames * bytes));
    state.counters["ratio"] = frameSum / copySum;
    // Each frame's median over the iterations of frame / the memcpy right
    // after it, averaged over the frames: the same ratio, but a burst of
    // another job on the machine moves it far less than it moves the means.
    double medianSum = 0, medianMax = 0;
    for (std::vector<double>& r : pairRatios) {
        std::nth_element(r.begin(), r.begin() + static_cast<ptrdiff_t>(r.size() / 2), r.end());
        medianSum += r[r.size() / 2];
        medianMax = std::max(medianMax, r[r.size() / 2]);
    }
    state.counters["ratio_med"] = medianSum / static_cast<double>(count);
    state.counters["worst"] = medianMax;
    state.counters["memcpy_GBps"] = bytes * frames / copySum / 1e9;
    state.counters["frame_us"] = frameSum / frames * 1e6;
    state.counters["memcpy_us"] = copySum / frames * 1e6;
    if (phaseCounters) {
        const char* names[5] = {"", "p1", "p2", "p3", "p4"};
        for (int p = 1; p <= 4; ++p) {
            if (phaseCopy[p] > 0) state.counters[names[p]] = phaseFrame[p] / phaseCopy[p];
        }
    }
}

std::vector<float> PhaseFrames(int phase, uint8_t options) {
    std::vector<float> progress;
    for (float p : Transition()) {
        if (PhaseOf(p, options) == phase) progress.push_back(p);
    }
    return progress;
}

// The slowest frame of the transition: the best of five timings of each.
float WorstProgress(const Size& size, uint32_t flags, uint8_t options) {
    static std::map<std::tuple<int32_t, uint32_t, uint8_t>, float> found;
    const auto key = std::make_tuple(size.width, flags, options);
    if (auto it = found.find(key); it != found.end()) return it->second;
    Pictures& pictures = SharedSet(size);
    const auto apply = bench::ApplyEffect();
    float worst = Transition()[0];
    double worstTime = 0;
    for (float p : Transition()) {
        const EffRequest request = pictures.Request(p, flags, options);
        double t = std::numeric_limits<double>::infinity();
        for (int rep = 0; rep < 5; ++rep) {
            const auto t0 = Clock::now();
            apply(1, &request);
            t = std::min(t, Seconds(t0, Clock::now()));
        }
        if (t > worstTime) {
            worstTime = t;
            worst = p;
        }
    }
    found[key] = worst;
    return worst;
}

void Memcpy(benchmark::State& state, Size size) {
    Pictures& pictures = SharedSet(size);
    for (auto _ : state) {
        pictures.CopyRectangle();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(pictures.RectBytes()));
}

// One set of pictures per thread and size, made once: each thread fills
// only its own slot, so no lock is needed.
constexpr int kMaxThreads = 64;
bench::Pictures& ThreadPictures(const Size& size, int thread, uint32_t seed) {
    static std::unique_ptr<bench::Pictures> slots[std::size(kSizes)][kMaxThreads];
    size_t s = 0;
    while (kSizes[s].width != size.width) ++s;
    auto& slot = slots[s][thread];
    if (!slot) slot = std::make_unique<bench::Pictures>(size.width, size.rows, seed);
    return *slot;
}

// Every thread its own pictures: what a host rendering several outputs at
// once gets, up to the point where memory bandwidth runs out.
void Threads(benchmark::State& state, Size size, uint32_t flags) {
    bench::Pictures& pictures = ThreadPictures(size, state.thread_index(), 100 + static_cast<uint32_t>(state.thread_index()));
    const auto apply = bench::ApplyEffect();
    std::vector<EffRequest> requests;
    for (float p : Transition()) requests.push_back(pictures.Request(p, flags, 0));
    size_t i = static_cast<size_t>(state.thread_index()) * 7;
    for (auto _ : state) {
        apply(1, &requests[i++ % requests.size()]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(pictures.RectBytes()));
}

void MemcpyThreads(benchmark::State& state, Size size) {
    bench::Pictures& pictures = ThreadPictures(size, state.thread_index(), 200 + static_cast<uint32_t>(state.thread_index()));
    for (auto _ : state) {
        pictures.CopyRectangle();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(pictures.RectBytes()));
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
    for (int t : {1, 2, 4, 6, 8, 10, 12, 15}) b->Threads(t);  // at most kMaxThreads
    b->UseRealTime()->MeasureProcessCPUTime();
}

void Register() {
    for (const Size& size : kSizes) benchmark::RegisterBenchmark(("Memcpy/" + size.Name()).c_str(), Memcpy, size);
    ForEachCase([](const std::string& name, const Size& size, const Style& style, const Direction& dir) {
        const uint32_t flags = style.flags;
        const uint8_t options = dir.options;
        benchmark::RegisterBenchmark(("Transition/" + name).c_str(), [=](benchmark::State& s) {
            RunFrames(s, size, flags, options, Transition(), true);
        })->UseManualTime();
        for (int phase = 1; phase <= 4; ++phase) {
            benchmark::RegisterBenchmark(("Phase/" + name + "/p" + std::to_string(phase)).c_str(),
                                         [=](benchmark::State& s) {
                                             RunFrames(s, size, flags, options, PhaseFrames(phase, options), false);
                                         })
                ->UseManualTime();
        }
        benchmark::RegisterBenchmark(("WorstFrame/" + name).c_str(), [=](benchmark::State& s) {
            const float worst = WorstProgress(size, flags, options);
            s.SetLabel("progress " + std::to_string(worst));
            RunFrames(s, size, flags, options, {worst}, false);
        })->UseManualTime();
    });
    for (const Size& size : {kSizes[1], kSizes[2]}) {
        for (const Style& style : kStyles) {
            benchmark::RegisterBenchmark(("Threads/" + size.Name() + "/" + style.name).c_str(), Threads, size,
                                         style.flags)
                ->Apply(ThreadCounts);
        }
        benchmark::RegisterBenchmark(("MemcpyThreads/" + size.Name()).c_str(), MemcpyThreads, size)
            ->Apply(ThreadCounts);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::RegisterBackToBack();
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
