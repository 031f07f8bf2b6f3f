/*
 * Redraws a one-line progress bar in place on stderr; the constructor settles whether it shows,
 * Step draws it and Finish erases it.
 */
#include "tools/quadroll/plumbing/progress_bar.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace quadroll_cli {

ProgressBar::ProgressBar(std::string label, int32_t total, bool quiet)
    : label_(std::move(label)), total_(total), shown_(!quiet && total >= kMinSteps && isatty(STDERR_FILENO) == 1) {}

void ProgressBar::Step(int32_t done) {
    if (!shown_ || total_ <= 0) return;
    constexpr int32_t kWidth = 30;
    // The 64-bit product cannot overflow. done must stay within 0 to total_, or a fill count goes
    // negative: 7 of 20 gives 210 / 20 = 10 '#' and 20 '.'.
    int32_t filled = static_cast<int32_t>(int64_t{done} * kWidth / total_);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    std::string left;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Needs done above 0 to divide by it. 25 of 100 after 10 s leaves 10 * 75 / 25 = 30 s, "0:30".
    if (done > 0 && done < total_ && elapsed >= 1.0) {
        const long seconds = std::lround(elapsed * (total_ - done) / done);
        char text[48];
        std::snprintf(text, sizeof text, "  %ld:%02ld left", seconds / 60, seconds % 60);
        left = text;
    }
    // The closing erase sequence clears what a longer earlier line left behind.
    std::fprintf(stderr, "\r%s [%s] %d/%d%s\033[K", label_.c_str(), bar.c_str(), done, total_, left.c_str());
    std::fflush(stderr);
    active_ = true;
}

void ProgressBar::Finish() {
    if (!active_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    active_ = false;
}

}  // namespace quadroll_cli
