/*
 * Redraws one stderr line in place by starting each print with a carriage return. The constructor
 * settles whether to draw at all, and Finish erases the line only after a Step that drew.
 */
#include "tools/quadroll/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace quadroll_cli {

ProgressBar::ProgressBar(std::string label, int32_t total, bool quiet)
    : label_(std::move(label)), total_(total), shown_(!quiet && total >= kMinSteps && isatty(STDERR_FILENO) == 1) {}

void ProgressBar::Step(int32_t done) {
    if (!shown_ || total_ <= 0) return;
    constexpr int32_t kWidth = 30;
    // Multiplied in 64 bits against overflow; 50 of 120 gives 12 marks and 18 dots.
    int32_t filled = static_cast<int32_t>(int64_t{done} * kWidth / total_);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %d/%d", label_.c_str(), bar.c_str(), done, total_);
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
