// frei0r_bench.cpp - frei0r mixers measured the way a host runs them:
// f0r_update2 frames of a transition back to back, against as many
// memcpys of one RGBA frame back to back, in one process.
//
//   Frei0r/WxH/PLUGIN/STYLE   STYLE horizontal or vertical for quadroll0r,
//                             "-" for the peers, which have no style
//
// PLUGIN is quadroll0r (this build's), xfade0r and cairoblend (Debian's
// frei0r-plugins, from /usr/lib/frei0r-1, a plain crossfade and the
// compositing mixer Kdenlive's tracks use), and quadroll0r-other where
// QUADROLL_F0R_COMPARE names another build's quadroll0r.so. A peer that is
// not installed is left out. Every plug-in gets the same two noise frames,
// opaque, and its first parameter, a double, is the transition's position.
//
// One iteration is one batch: the kFrames frames of a transition (position
// (i + 0.5) / kFrames), each timed, then kFrames memcpys of one frame.
// Counters:
//   ratio       median over the batches of frames' time / copies' time
//   frame_ms    median over the batches of one frame's mean time
//   memcpy_ms   median over the batches of one copy's mean time
//
// With QUADROLL_F0R_COMPARE set, Frei0rCompare/WxH/STYLE also runs this
// build's and the other build's batches taking turns, each first every
// other time, so that both see the same moments of a shared machine:
//   ratio, other_ratio   each build's median ratio
//   gain                 median over the batch pairs of other's ratio
//                        minus this build's
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <frei0r.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/median.h"

namespace {

using bench::Median;

constexpr int kFrames = 50;
constexpr int kBatches = 11;

using Clock = std::chrono::steady_clock;

struct Plugin {
    std::string name;
    void* handle = nullptr;
    int (*init)() = nullptr;
    f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*setParam)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update2)(f0r_instance_t, double, const uint32_t*, const uint32_t*, const uint32_t*, uint32_t*) = nullptr;
};

bool Load(const std::string& name, const std::string& path, Plugin* p) {
    p->name = name;
    // RTLD_LOCAL: two builds of quadroll0r.so keep their own symbols.
    p->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p->handle == nullptr) return false;
    p->init = reinterpret_cast<int (*)()>(dlsym(p->handle, "f0r_init"));
    p->construct = reinterpret_cast<f0r_instance_t (*)(unsigned, unsigned)>(dlsym(p->handle, "f0r_construct"));
    p->destruct = reinterpret_cast<void (*)(f0r_instance_t)>(dlsym(p->handle, "f0r_destruct"));
    p->setParam = reinterpret_cast<void (*)(f0r_instance_t, f0r_param_t, int)>(dlsym(p->handle, "f0r_set_param_value"));
    p->update2 = reinterpret_cast<decltype(p->update2)>(dlsym(p->handle, "f0r_update2"));
    if (!p->init || !p->construct || !p->destruct || !p->setParam || !p->update2) return false;
    p->init();
    return true;
}

std::vector<Plugin>& Plugins() {
    static std::vector<Plugin> plugins = [] {
        std::vector<Plugin> list;
        const std::pair<std::string, std::string> wanted[] = {
            {"quadroll0r", QUADROLL_F0R_PATH},
            {"quadroll0r-other", std::getenv("QUADROLL_F0R_COMPARE") ? std::getenv("QUADROLL_F0R_COMPARE") : ""},
            {"xfade0r", "/usr/lib/frei0r-1/xfade0r.so"},
            {"cairoblend", "/usr/lib/frei0r-1/cairoblend.so"},
        };
        for (const auto& [name, path] : wanted) {
            if (path.empty()) continue;
            Plugin p;
            if (Load(name, path, &p)) list.push_back(p);
        }
        return list;
    }();
    return plugins;
}

std::vector<uint32_t> Noise(size_t pixels, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> v(pixels);
    for (auto& p : v) p = rng() | 0xFF000000u;  // opaque on a little-endian host: A is the top byte
    return v;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The two input frames, the output and the copy's destination.
struct Frames {
    size_t pixels;
    std::vector<uint32_t> a, b, out, copy;

    Frames(unsigned width, unsigned height)
        : pixels(size_t{width} * height), a(Noise(pixels, 1)), b(Noise(pixels, 2)), out(pixels, 0), copy(pixels, 0) {}
};

// One plug-in instance on the frames, run batch by batch. Two builds
// compared share the frames, so that neither adds to the other's share of
// the caches.
struct Batches {
    const Plugin* plugin;
    Frames& f;
    f0r_instance_t instance;
    std::vector<double> ratios, frames, copies;

    Batches(const Plugin* p, Frames& shared, unsigned width, unsigned height, int vertical)
        : plugin(p), f(shared), instance(p->construct(width, height)) {
        if (instance != nullptr && vertical >= 0) {
            double v = vertical;
            plugin->setParam(instance, &v, 1);
        }
    }
    ~Batches() {
        if (instance != nullptr) plugin->destruct(instance);
    }
    Batches(const Batches&) = delete;
    Batches& operator=(const Batches&) = delete;

    // One batch; returns the frames' time.
    double Run(bool record) {
        double framesTime = 0;
        for (int i = 0; i < kFrames; ++i) {
            double position = (i + 0.5) / kFrames;
            plugin->setParam(instance, &position, 0);
            const auto t0 = Clock::now();
            plugin->update2(instance, i / 25.0, f.a.data(), f.b.data(), nullptr, f.out.data());
            benchmark::ClobberMemory();
            framesTime += Seconds(t0, Clock::now());
        }
        const auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            std::memcpy(f.copy.data(), f.a.data(), f.pixels * 4);
            benchmark::ClobberMemory();
        }
        const double copiesTime = Seconds(t0, Clock::now());
        if (record) {
            ratios.push_back(framesTime / copiesTime);
            frames.push_back(framesTime / kFrames);
            copies.push_back(copiesTime / kFrames);
        }
        return framesTime;
    }

    void Report(benchmark::State& state) const {
        state.counters["ratio"] = Median(ratios);
        state.counters["frame_ms"] = Median(frames) * 1e3;
        state.counters["memcpy_ms"] = Median(copies) * 1e3;
    }
};

void Mix(benchmark::State& state, const Plugin* plugin, unsigned width, unsigned height, int vertical) {
    Frames frames(width, height);
    Batches batches(plugin, frames, width, height, vertical);
    if (batches.instance == nullptr) {
        state.SkipWithError("no instance");
        return;
    }
    batches.Run(false);  // caches and clock settle
    for (auto _ : state) state.SetIterationTime(batches.Run(true));
    batches.Report(state);
}

void Compare(benchmark::State& state, const Plugin* mine, const Plugin* theirs, unsigned width, unsigned height,
             int vertical) {
    Frames frames(width, height);
    Batches a(mine, frames, width, height, vertical), b(theirs, frames, width, height, vertical);
    if (a.instance == nullptr || b.instance == nullptr) {
        state.SkipWithError("no instance");
        return;
    }
    a.Run(false);
    b.Run(false);
    std::vector<double> gains;
    bool otherFirst = false;
    for (auto _ : state) {
        if (otherFirst) b.Run(true);
        const double frames = a.Run(true);
        if (!otherFirst) b.Run(true);
        otherFirst = !otherFirst;
        gains.push_back(b.ratios.back() - a.ratios.back());
        state.SetIterationTime(frames);
    }
    a.Report(state);
    state.counters["other_ratio"] = Median(b.ratios);
    state.counters["gain"] = Median(gains);
}

void Register() {
    const std::pair<unsigned, unsigned> sizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    const Plugin* mine = nullptr;
    const Plugin* other = nullptr;
    for (const Plugin& p : Plugins()) {
        if (p.name == "quadroll0r") mine = &p;
        if (p.name == "quadroll0r-other") other = &p;
    }
    for (const auto& [w, h] : sizes) {
        for (const int vertical : {0, 1}) {
            if (mine == nullptr || other == nullptr) break;
            const std::string name = "Frei0rCompare/" + std::to_string(w) + "x" + std::to_string(h) + "/" +
                                     (vertical ? "vertical" : "horizontal");
            benchmark::RegisterBenchmark(name.c_str(), Compare, mine, other, w, h, vertical)
                ->UseManualTime()
                ->Iterations(kBatches)
                ->Unit(benchmark::kMillisecond);
        }
        for (const Plugin& p : Plugins()) {
            const bool ours = p.name.rfind("quadroll0r", 0) == 0;
            for (const int vertical : ours ? std::vector<int>{0, 1} : std::vector<int>{-1}) {
                const std::string style = vertical < 0 ? "-" : vertical ? "vertical" : "horizontal";
                const std::string name =
                    "Frei0r/" + std::to_string(w) + "x" + std::to_string(h) + "/" + p.name + "/" + style;
                benchmark::RegisterBenchmark(name.c_str(), Mix, &p, w, h, vertical)
                    ->UseManualTime()
                    ->Iterations(kBatches)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
