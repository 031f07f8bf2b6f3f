// host_bench.cpp - frames as a host renders them: from pictures its decoder
// has just written, against one copy of such pictures.
//
//   Host/WxH/STYLE/PAGES       the module (3-byte pictures, rows padded to 4
//                              bytes), against a per-row memcpy of the
//                              rectangle
//   HostRgba/WxH/STYLE/PAGES   the frei0r plug-in (RGBA frames), against a
//                              memcpy of one RGBA frame
//   HostThreads/WxH/STYLE/threads:N
//                              N hosts side by side, each thread its own
//                              pictures, the module against N copies
//
// PAGES is 4K (pages as malloc hands them out) or 2M (2 MB pages asked for
// with madvise; the counter huge_MB says what the kernel gave). Four
// picture sets rotate (two per thread in HostThreads): frame i and copy i
// use set i mod 4. Before every frame and before every copy, both source
// pictures of its set are written afresh by a decoder-like writer
// (bench/host_pages.h), untimed. Frame and copy take turns, so each pair
// sees the same moment of a shared machine.
//
// One iteration is one batch: the 64 frames of the transition (progress
// i/65), each with its copy. Counters:
//   ratio      median over the batches of the frames' time / the copies' time
//   frame_us   median over the batches of one frame's mean time
//   copy_us    the same for one copy
//   huge_MB    the process's memory on huge pages after the pictures were made
// HostThreads times each step from the moment every thread is ready to the
// moment the last one is done; its ratio is N frames side by side / N
// copies side by side.
//
// QUADROLL_MODULE and QUADROLL_F0R name other builds' quadroll.so and
// quadroll0r.so to measure instead of this tree's (bench/host_table.sh
// runs two builds' processes in turns).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <frei0r.h>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/host_pages.h"
#include "bench/median.h"
#include "tests/support/frame_request.h"

namespace {

using namespace bench;

constexpr int kBatches = 7;
constexpr int kSets = 4;

// One picture set of the module: two sources and an output.
struct ModuleSet {
    int32_t width, rows, stride;
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    PageBuffer from, to, out;

    ModuleSet(const Size& size, Pages pages)
        : width(size.width),
          rows(size.rows),
          stride(PICTURE_STRIDE(size.width)),
          from(Bytes(), pages),
          to(Bytes(), pages),
          out(Bytes(), pages) {
        testing_support::SetHeaderWidth(header, width);
    }
    size_t Bytes() const { return static_cast<size_t>(stride) * static_cast<size_t>(rows); }
    void Decode(uint64_t frame) {
        bench::Decode(from.data(), Bytes(), 2 * frame);
        bench::Decode(to.data(), Bytes(), 2 * frame + 1);
    }
    void Copy() {
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        for (int32_t r = 0; r < rows; ++r) {
            const size_t o = static_cast<size_t>(r) * static_cast<size_t>(stride);
            std::memcpy(out.data() + o, from.data() + o, rowBytes);
        }
    }
    EffRequest Request(float progress, uint32_t flags) const {
        return testing_support::FrameRequest(out.data(), from.data(), to.data(), header, progress, flags, 0,
                                             {0, 0, width, rows});
    }
};

// The frei0r plug-in, loaded as a host loads it.
struct Frei0r {
    int (*init)() = nullptr;
    f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*setParam)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update2)(f0r_instance_t, double, const uint32_t*, const uint32_t*, const uint32_t*, uint32_t*) = nullptr;
};

const Frei0r& Plugin() {
    static const Frei0r plugin = [] {
        const char* env = std::getenv("QUADROLL_F0R");
        const char* path = env != nullptr && *env != '\0' ? env : QUADROLL_F0R_PATH;
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
            std::exit(2);
        }
        Frei0r p;
        p.init = reinterpret_cast<int (*)()>(dlsym(handle, "f0r_init"));
        p.construct = reinterpret_cast<f0r_instance_t (*)(unsigned, unsigned)>(dlsym(handle, "f0r_construct"));
        p.destruct = reinterpret_cast<void (*)(f0r_instance_t)>(dlsym(handle, "f0r_destruct"));
        p.setParam = reinterpret_cast<void (*)(f0r_instance_t, f0r_param_t, int)>(dlsym(handle, "f0r_set_param_value"));
        p.update2 = reinterpret_cast<decltype(p.update2)>(dlsym(handle, "f0r_update2"));
        if (!p.init || !p.construct || !p.destruct || !p.setParam || !p.update2) {
            std::fprintf(stderr, "%s is not a frei0r plug-in\n", path);
            std::exit(2);
        }
        p.init();
        return p;
    }();
    return plugin;
}

// One set of RGBA frames: two inputs and an output, unpadded.
struct RgbaSet {
    size_t bytes;
    PageBuffer a, b, out;

    RgbaSet(const Size& size, Pages pages)
        : bytes(size_t{4} * static_cast<size_t>(size.width) * static_cast<size_t>(size.rows)),
          a(bytes, pages),
          b(bytes, pages),
          out(bytes, pages) {}
    void Decode(uint64_t frame) {
        bench::Decode(a.data(), bytes, 2 * frame);
        bench::Decode(b.data(), bytes, 2 * frame + 1);
    }
    void Copy() { std::memcpy(out.data(), a.data(), bytes); }
};

// Runs the batches of one single-threaded case: `frame(set, i)` and
// `copy(set)` on set i mod kSets, each after the set's sources are
// written afresh.
template <typename Set, typename Frame>
void RunBatches(benchmark::State& state, std::vector<std::unique_ptr<Set>>& sets, Frame frame) {
    const size_t frames = Transition().size();
    std::vector<double> ratios, frameMeans, copyMeans;
    uint64_t written = 0;
    auto batch = [&](bool record) {
        double framesTime = 0, copiesTime = 0;
        for (size_t i = 0; i < frames; ++i) {
            Set& set = *sets[i % sets.size()];
            set.Decode(written++);
            auto t0 = Clock::now();
            frame(set, i);
            benchmark::ClobberMemory();
            framesTime += Seconds(t0, Clock::now());
            set.Decode(written++);
            t0 = Clock::now();
            set.Copy();
            benchmark::ClobberMemory();
            copiesTime += Seconds(t0, Clock::now());
        }
        if (record) {
            ratios.push_back(framesTime / copiesTime);
            frameMeans.push_back(framesTime / static_cast<double>(frames));
            copyMeans.push_back(copiesTime / static_cast<double>(frames));
        }
        return framesTime;
    };
    batch(false);  // caches and clock settle
    for (auto _ : state) state.SetIterationTime(batch(true));
    state.counters["ratio"] = Median(ratios);
    state.counters["frame_us"] = Median(frameMeans) * 1e6;
    state.counters["copy_us"] = Median(copyMeans) * 1e6;
    state.counters["huge_MB"] = static_cast<double>(HugeBytes()) / (1 << 20);
}

void Host(benchmark::State& state, Size size, uint32_t flags, Pages pages) {
    std::vector<std::unique_ptr<ModuleSet>> sets;
    for (int k = 0; k < kSets; ++k) sets.push_back(std::make_unique<ModuleSet>(size, pages));
    const vxDLLApplyEffectFn apply = ApplyEffect();
    const std::vector<float> progress = Transition();
    RunBatches(state, sets, [&](ModuleSet& set, size_t i) {
        const EffRequest request = set.Request(progress[i], flags);
        apply(1, &request);
    });
}

void HostRgba(benchmark::State& state, Size size, bool vertical, Pages pages) {
    std::vector<std::unique_ptr<RgbaSet>> sets;
    for (int k = 0; k < kSets; ++k) sets.push_back(std::make_unique<RgbaSet>(size, pages));
    const Frei0r& plugin = Plugin();
    f0r_instance_t instance =
        plugin.construct(static_cast<unsigned>(size.width), static_cast<unsigned>(size.rows));
    if (instance == nullptr) {
        state.SkipWithError("no instance");
        return;
    }
    double v = vertical ? 1.0 : 0.0;
    plugin.setParam(instance, &v, 1);
    const std::vector<float> progress = Transition();
    RunBatches(state, sets, [&](RgbaSet& set, size_t i) {
        double position = progress[i];
        plugin.setParam(instance, &position, 0);
        plugin.update2(instance, static_cast<double>(i) / 25.0, reinterpret_cast<const uint32_t*>(set.a.data()),
                       reinterpret_cast<const uint32_t*>(set.b.data()), nullptr,
                       reinterpret_cast<uint32_t*>(set.out.data()));
    });
    plugin.destruct(instance);
}

// N hosts side by side. Google Benchmark's own threads would time each
// thread alone; here one benchmark thread drives N workers in lock step,
// so every step is timed from all ready to all done.
void HostThreads(benchmark::State& state, Size size, uint32_t flags, int threads) {
    constexpr int kThreadSets = 2;
    const std::vector<float> progress = Transition();
    const size_t frames = progress.size();
    std::vector<std::vector<std::unique_ptr<ModuleSet>>> sets(static_cast<size_t>(threads));
    for (auto& own : sets) {
        for (int k = 0; k < kThreadSets; ++k) own.push_back(std::make_unique<ModuleSet>(size, Pages::k4K));
    }
    const vxDLLApplyEffectFn apply = ApplyEffect();
    // Steps: 0 write, 1 frame, 2 write, 3 copy; -1 stop.
    int step = 0;
    size_t frame = 0;
    std::barrier ready(threads + 1), done(threads + 1);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            uint64_t written = static_cast<uint64_t>(t) << 32;
            for (;;) {
                ready.arrive_and_wait();
                if (step < 0) return;
                ModuleSet& set = *sets[static_cast<size_t>(t)][frame % kThreadSets];
                if (step == 0 || step == 2) {
                    set.Decode(written++);
                } else if (step == 1) {
                    const EffRequest request = set.Request(progress[frame], flags);
                    apply(1, &request);
                } else {
                    set.Copy();
                }
                done.arrive_and_wait();
            }
        });
    }
    auto run = [&](int s) {
        step = s;
        const auto t0 = Clock::now();
        ready.arrive_and_wait();
        done.arrive_and_wait();
        return Seconds(t0, Clock::now());
    };
    std::vector<double> ratios, frameMeans, copyMeans;
    auto batch = [&](bool record) {
        double framesTime = 0, copiesTime = 0;
        for (frame = 0; frame < frames; ++frame) {
            run(0);
            framesTime += run(1);
            run(2);
            copiesTime += run(3);
        }
        if (record) {
            ratios.push_back(framesTime / copiesTime);
            frameMeans.push_back(framesTime / static_cast<double>(frames));
            copyMeans.push_back(copiesTime / static_cast<double>(frames));
        }
        return framesTime;
    };
    batch(false);
    for (auto _ : state) state.SetIterationTime(batch(true));
    step = -1;
    ready.arrive_and_wait();
    for (std::thread& w : workers) w.join();
    state.counters["ratio"] = Median(ratios);
    state.counters["frame_us"] = Median(frameMeans) * 1e6;
    state.counters["copy_us"] = Median(copyMeans) * 1e6;
}

void Register() {
    for (const Pages pages : {Pages::k4K, Pages::k2M}) {
        for (const Size& size : kSizes) {
            for (const Style& style : kStyles) {
                const std::string name = size.Name() + "/" + style.name + "/" + PagesName(pages);
                benchmark::RegisterBenchmark(("Host/" + name).c_str(), Host, size, style.flags, pages)
                    ->UseManualTime()
                    ->Iterations(kBatches);
                benchmark::RegisterBenchmark(("HostRgba/" + name).c_str(), HostRgba, size,
                                             style.flags == EFFECT_FLAG_VERTICAL, pages)
                    ->UseManualTime()
                    ->Iterations(kBatches);
            }
        }
    }
    for (const Size& size : {kSizes[1], kSizes[2]}) {
        for (const Style& style : kStyles) {
            for (const int threads : {1, 2, 4, 8}) {
                const std::string name =
                    "HostThreads/" + size.Name() + "/" + style.name + "/threads:" + std::to_string(threads);
                benchmark::RegisterBenchmark(name.c_str(), HostThreads, size, style.flags, threads)
                    ->UseManualTime()
                    ->Iterations(kBatches);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
