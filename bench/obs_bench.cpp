// The cost of one canvas frame in OBS with our transition on it (each path
// plain, and mirrored both ways with alpha kept), beside the
// stock fade and swipe and a cut (a copy of one scene each frame), in one
// libobs process: the canvas at 30 frames a second, the transition in
// manual mode ramped from 0 to 1 over each run, OBS's own frame-time
// average (the graphics thread's work per frame) and its lagged frames.
//
//   obs_bench [--runs N] [--seconds S]     (needs DISPLAY: bench/obs_speed.sh)
//
// Prints one line per size and transition: the median of the runs' mean
// frame times and their range, and the frames lagged over all runs.
#include <obs-module.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/frei0r/png_file.h"
#include "tests/frei0r/rgba_image.h"
#include "tests/obs/obs_session.h"

namespace {

struct Kind {
    const char* label;
    const char* id;
    bool onCpu;
    bool options = false;  // mirrored both ways, alpha kept
};

constexpr Kind kKinds[] = {
    {"cut (one scene copied)", "cut_transition", false},
    {"stock fade", "fade_transition", false},
    {"stock swipe", "swipe_transition", false},
    {"four-piece roll, GPU path", "quadroll_four_piece_roll", false},
    {"four-piece roll, GPU path, mirror both, alpha kept", "quadroll_four_piece_roll", false, true},
    {"four-piece roll, CPU path", "quadroll_four_piece_roll", true},
    {"four-piece roll, CPU path, mirror both, alpha kept", "quadroll_four_piece_roll", true, true},
};

// One ramp from 0 to 1 over `seconds`: the mean of OBS's per-second frame
// time averages after the first second, in ms, and the frames lagged.
double Ramp(obs_source_t* transition, obs_source_t* a, obs_source_t* b, double seconds, uint32_t* lagged) {
    obs_transition_set(transition, a);
    obs_transition_start(transition, OBS_TRANSITION_MODE_MANUAL, 0, b);
    const uint32_t lagStart = obs_get_lagged_frames();
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> samples;
    int nextSample = 2;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= seconds) break;
        // Short of 1: at 1 the transition ends and shows the scene alone.
        obs_transition_set_manual_time(transition, static_cast<float>(std::min(elapsed / seconds, 0.999)));
        if (elapsed >= nextSample + 0.05) {
            samples.push_back(static_cast<double>(obs_get_average_frame_time_ns()) / 1e6);
            ++nextSample;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    *lagged = obs_get_lagged_frames() - lagStart;
    double sum = 0;
    for (double s : samples) sum += s;
    return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

bool Run(uint32_t cx, uint32_t cy, int runs, double seconds) {
    std::string error;
    if (!obs_testing::ResetVideo(cx, cy, false, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const std::string dir = std::filesystem::temp_directory_path() / ("obs_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    obs_source_t* pictures[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = dir + "/picture" + std::to_string(i) + ".png";
        frei0r_testing::WritePng(path, frei0r_testing::MakePicture(i, cx, cy), &error);
        pictures[i] = obs_testing::MakePictureSource("picture" + std::to_string(i), path);
    }
    // The kinds take turns, one ramp each per round, so a machine whose
    // load drifts weighs on all of them alike.
    constexpr size_t kCount = sizeof(kKinds) / sizeof(kKinds[0]);
    obs_source_t* transitions[kCount] = {};
    std::vector<double> means[kCount];
    uint32_t lagged[kCount] = {};
    bool ok = true;
    for (size_t k = 0; k < kCount && ok; ++k) {
        const Kind& kind = kKinds[k];
        obs_data_t* settings = obs_data_create();
        obs_data_set_bool(settings, "draw_on_cpu", kind.onCpu);
        obs_data_set_int(settings, "mirror", kind.options ? 3 : 0);
        obs_data_set_bool(settings, "keep_alpha", kind.options);
        transitions[k] = obs_source_create_private(kind.id, kind.label, settings);
        obs_data_release(settings);
        if (transitions[k] == nullptr) {
            std::fprintf(stderr, "no transition %s\n", kind.id);
            ok = false;
        }
    }
    for (int r = 0; r < runs && ok; ++r) {
        for (size_t k = 0; k < kCount; ++k) {
            obs_transition_set(transitions[k], pictures[0]);
            obs_set_output_source(0, transitions[k]);
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the averages settle on this source
            uint32_t l = 0;
            means[k].push_back(Ramp(transitions[k], pictures[0], pictures[1], seconds, &l));
            lagged[k] += l;
        }
    }
    obs_set_output_source(0, nullptr);
    for (size_t k = 0; k < kCount && ok; ++k) {
        std::sort(means[k].begin(), means[k].end());
        std::printf("| %ux%u | %s | %.2f ms | %.2f - %.2f | %u |\n", cx, cy, kKinds[k].label,
                    means[k][means[k].size() / 2], means[k].front(), means[k].back(), lagged[k]);
    }
    std::fflush(stdout);
    for (obs_source_t* t : transitions) obs_source_release(t);
    for (obs_source_t* p : pictures) obs_source_release(p);
    std::filesystem::remove_all(dir);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double seconds = 4.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(3, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(3.0, std::atof(argv[i + 1]));
    }
    std::string error;
    if (!obs_testing::StartObs(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int status = 0;
    if (obs_testing::LoadSystemModule("image-source") != MODULE_SUCCESS ||
        obs_testing::LoadSystemModule("obs-transitions") != MODULE_SUCCESS ||
        obs_testing::LoadModule(QUADROLL_OBS_BUILD_DIR "/bin/64bit/quadroll-obs.so", QUADROLL_OBS_BUILD_DIR "/data") !=
            MODULE_SUCCESS) {
        std::fprintf(stderr, "a module did not load\n");
        status = 1;
    } else {
        std::printf("| canvas | transition | frame time (median of %d) | range | frames lagged |\n|---|---|---|---|---|\n",
                    runs);
        for (const auto& [cx, cy] : {std::pair<uint32_t, uint32_t>{1280, 720}, {1920, 1080}}) {
            if (!Run(cx, cy, runs, seconds)) status = 1;
        }
    }
    obs_testing::StopObs();
    return status;
}
