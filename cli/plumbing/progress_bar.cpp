/*
 * Turns counts of finished steps into either a bar redrawn in place or whole lines for scripts,
 * both on stderr. The constructor settles which of the two applies, or neither; Step stores the
 * count and writes, and Finish prints a last count that the once-a-second limit held back, or
 * erases the bar. The destructor calls Finish as well, so printed_ and active_ record what is
 * already settled and a repeated call writes nothing.
 */
#include "cli/plumbing/progress_bar.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace quadroll_cli {

ProgressBar::ProgressBar(std::string label, int32_t total, bool quiet, bool lines)
    : label_(std::move(label)), total_(total),
      shown_(!lines && !quiet && total >= kMinSteps && isatty(STDERR_FILENO) == 1), lines_(lines) {}

void ProgressBar::Step(int32_t done) {
    done_ = done;
    if (lines_) {
        const auto now = std::chrono::steady_clock::now();
        if (done == total_ || now - last_line_ >= std::chrono::seconds(1)) {
            std::fprintf(stderr, "%s: %d/%d frames\n", label_.c_str(), done, total_);
            std::fflush(stderr);
            last_line_ = now;
            printed_ = done;
        }
        return;
    }
    if (!shown_ || total_ <= 0) return;
    constexpr int32_t kWidth = 30;
    // Widened before the product so that done * 30 cannot overflow: 125 of 250 gives 3750 / 250 =
    // 15 marks. done must stay within 0 to total_, since both string lengths are cast to size_t.
    int32_t filled = static_cast<int32_t>(int64_t{done} * kWidth / total_);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    std::string left;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (done > 0 && done < total_ && elapsed >= 1.0) {
        // The pace so far is applied to the rest: 50 of 200 steps in 10 s leaves 10 * 150 / 50 =
        // 30 s, shown as "0:30 left".
        const long seconds = std::lround(elapsed * (total_ - done) / done);
        char text[48];
        std::snprintf(text, sizeof text, "  %ld:%02ld left", seconds / 60, seconds % 60);
        left = text;
    }
    // The escape erases to the end of the line, or a shorter text would leave the old one's tail
    // behind.
    std::fprintf(stderr, "\r%s [%s] %d/%d%s\033[K", label_.c_str(), bar.c_str(), done, total_, left.c_str());
    std::fflush(stderr);
    active_ = true;
}

void ProgressBar::Finish() {
    if (lines_ && printed_ != done_) {
        std::fprintf(stderr, "%s: %d/%d frames\n", label_.c_str(), done_, total_);
        std::fflush(stderr);
        printed_ = done_;
    }
    if (!active_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    active_ = false;
}

}  // namespace quadroll_cli
