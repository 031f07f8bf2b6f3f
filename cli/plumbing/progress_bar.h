// progress_bar.h - a one-line progress bar on stderr.
//
// Shown only when stderr is a terminal and the caller has not asked for
// quiet, and only for jobs of at least kMinSteps steps, so short renders and
// scripted runs print nothing. Step(done) redraws, with the time left once a
// second has gone by (extrapolated from the pace so far); Finish clears the line.
// As `lines` (--progress, for scripts) it prints "LABEL: DONE/TOTAL frames"
// as whole lines instead, terminal or not: at most one a second, and the last.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quadroll_cli {

class ProgressBar {
public:
    static constexpr int32_t kMinSteps = 8;

    ProgressBar(std::string label, int32_t total, bool quiet, bool lines = false);
    ~ProgressBar() { Finish(); }
    void Step(int32_t done);
    void Finish();

private:
    std::string label_;
    int32_t total_;
    bool shown_;
    bool active_ = false;
    bool lines_ = false;
    int32_t done_ = 0, printed_ = -1;
    std::chrono::steady_clock::time_point last_line_{};
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace quadroll_cli
