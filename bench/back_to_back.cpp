// back_to_back.cpp - frames measured the way hosts render them: a whole
// transition's frames one after another, against as many per-row memcpys of
// the same rectangle one after another.
//
//   BackToBack/WxH/STYLE/DIR   one picture set, as warm as the caches keep it
//   Rotating/WxH/STYLE/DIR     four picture sets, frame i and copy i on set
//                              i mod 4: a host handing over freshly decoded
//                              pictures every frame
//   Compare/WxH/STYLE/DIR, CompareRotating/WxH/STYLE/DIR
//                              only where QUADROLL_COMPARE names another
//                              build: both builds' batches taking turns in
//                              one process, so both see the same machine
//
// One iteration is one batch: the 64 frames of the transition, each timed,
// then 64 copies. Counters:
//   ratio        median over the batches of frames' time / copies' time
//   slowest      the largest over the frames of that frame's median time /
//                the median time of one copy
//   memcpy_GBps  rectangle bytes / median time of one copy
//   frame_us     median frames' time / 64
// Compare reports ratio (this build), other_ratio, and gain: the median
// over the batch pairs of other's ratio minus this build's.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/back_to_back.h"
#include "bench/bench_cases.h"
#include "bench/median.h"

namespace bench {

namespace {

constexpr int kBatches = 15;
constexpr int kRotatingSets = 4;

struct Batches {
    std::vector<Pictures*> sets;
    std::vector<EffRequest> requests;  // frame i on set i mod sets
    std::vector<double> ratios, copyTimes;
    std::vector<std::vector<double>> frameTimes;  // [frame][batch]

    Batches(const Size& size, int setCount, uint32_t flags, uint8_t options)
        : sets(SharedPictures(size, setCount)) {
        const std::vector<float> progress = Transition();
        for (size_t i = 0; i < progress.size(); ++i) {
            requests.push_back(sets[i % sets.size()]->Request(progress[i], flags, options));
        }
        frameTimes.resize(requests.size());
    }

    // One batch: every frame back to back, then as many copies; returns
    // the frames' time / the copies' time.
    double Run(vxDLLApplyEffectFn apply, bool record) {
        double frames = 0;
        for (size_t i = 0; i < requests.size(); ++i) {
            const auto t0 = Clock::now();
            apply(1, &requests[i]);
            benchmark::ClobberMemory();
            const double t = Seconds(t0, Clock::now());
            frames += t;
            if (record) frameTimes[i].push_back(t);
        }
        const auto t0 = Clock::now();
        for (size_t i = 0; i < requests.size(); ++i) {
            sets[i % sets.size()]->CopyRectangle();
            benchmark::ClobberMemory();
        }
        const double copies = Seconds(t0, Clock::now());
        if (record) {
            ratios.push_back(frames / copies);
            copyTimes.push_back(copies / static_cast<double>(requests.size()));
        }
        return frames;
    }

    void Report(benchmark::State& state) const {
        const double copy = Median(copyTimes);
        double slowest = 0;
        for (const std::vector<double>& t : frameTimes) slowest = std::max(slowest, Median(t) / copy);
        const double bytes = static_cast<double>(sets[0]->RectBytes());
        state.counters["ratio"] = Median(ratios);
        state.counters["slowest"] = slowest;
        state.counters["memcpy_GBps"] = bytes / copy / 1e9;
        state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) *
                                                     static_cast<double>(requests.size()) * bytes));
    }
};

void BackToBack(benchmark::State& state, Size size, int sets, uint32_t flags, uint8_t options) {
    Batches batches(size, sets, flags, options);
    const vxDLLApplyEffectFn apply = ApplyEffect();
    batches.Run(apply, false);  // caches and clock settle
    std::vector<double> frameTotals;
    for (auto _ : state) {
        const double frames = batches.Run(apply, true);
        frameTotals.push_back(frames);
        state.SetIterationTime(frames);
    }
    batches.Report(state);
    state.counters["frame_us"] = Median(frameTotals) / static_cast<double>(batches.requests.size()) * 1e6;
}

void Compare(benchmark::State& state, Size size, int sets, uint32_t flags, uint8_t options) {
    Batches mine(size, sets, flags, options), other(size, sets, flags, options);
    const vxDLLApplyEffectFn modules[2] = {ApplyEffect(), OtherModule()};
    mine.Run(modules[0], false);
    other.Run(modules[1], false);
    std::vector<double> gains;
    bool otherFirst = false;
    for (auto _ : state) {
        double frames = 0;
        // Each build goes first every other time, so neither always
        // inherits the caches of the other.
        if (otherFirst) other.Run(modules[1], true);
        frames = mine.Run(modules[0], true);
        if (!otherFirst) other.Run(modules[1], true);
        otherFirst = !otherFirst;
        gains.push_back(other.ratios.back() - mine.ratios.back());
        state.SetIterationTime(frames);
    }
    mine.Report(state);
    state.counters["other_ratio"] = Median(other.ratios);
    state.counters["gain"] = Median(gains);
}

}  // namespace

void RegisterBackToBack() {
    ForEachCase([](const std::string& name, const Size& size, const Style& style, const Direction& dir) {
        const uint32_t flags = style.flags;
        const uint8_t options = dir.options;
        for (const int sets : {1, kRotatingSets}) {
            const std::string prefix = sets == 1 ? "" : "Rotating";
            benchmark::RegisterBenchmark(((sets == 1 ? "BackToBack/" : "Rotating/") + name).c_str(), BackToBack,
                                         size, sets, flags, options)
                ->UseManualTime()
                ->Iterations(kBatches);
            if (OtherModule() != nullptr) {
                benchmark::RegisterBenchmark(("Compare" + prefix + "/" + name).c_str(), Compare, size, sets, flags,
                                             options)
                    ->UseManualTime()
                    ->Iterations(kBatches);
            }
        }
    });
}

}  // namespace bench
