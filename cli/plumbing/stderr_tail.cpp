/*
 * Drains a descriptor on a detached thread and keeps the newest bytes for an error message. The
 * constructor fills a shared State and gives the thread its own reference to it; the thread
 * appends under the mutex, so Text may copy the tail at any time. Finish asks the thread to stop
 * and blocks until it has closed the descriptor, so Text is complete only after Finish. LastLine
 * works on any text and needs none of this state.
 */
#include "cli/plumbing/stderr_tail.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "cli/plumbing/interrupt_cleanup.h"

namespace quadroll_cli {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// The mutex guards tail and done. stop is atomic because Run checks it without the lock; fd and
// limit are set before the thread starts and stay as they are.
struct StderrTail::State {
    int fd;
    size_t limit;
    std::mutex mutex;
    std::condition_variable ended;
    std::string tail;
    std::atomic<bool> stop{false};
    bool done = false;

    void Run() {
        char buffer[4096];
        // Once told to stop, what is already in the pipe is read for at most this long.
        constexpr auto kDrain = std::chrono::milliseconds(200);
        Clock::time_point stopSeen{};
        for (;;) {
            if (stop.load()) {
                const Clock::time_point now = Clock::now();
                if (stopSeen == Clock::time_point{}) stopSeen = now;
                else if (now - stopSeen > kDrain) break;
            }
            pollfd p{fd, POLLIN, 0};
            int n = poll(&p, 1, 50);
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) {
                // After a stop, one quiet poll of 50 ms means the pipe is drained. Without a stop
                // it is just a pause in the child's output.
                if (stop.load()) break;
                continue;
            }
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            std::lock_guard<std::mutex> lock(mutex);
            tail.append(buffer, static_cast<size_t>(got));
            // Drops the oldest bytes: with a limit of 10, a tail of 8 and 5 new bytes, the first 3
            // go.
            if (tail.size() > limit) tail.erase(0, tail.size() - limit);
        }
        close(fd);
        // done changes under the mutex, so Finish cannot test it, miss the notification and then
        // sleep for good.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    }
};

StderrTail::StderrTail(int fd, size_t limit) : state_(std::make_shared<State>()) {
    state_->fd = fd;
    state_->limit = limit;
    // The interrupt handler must run on the main thread.
    DetachWithSignalsHeld([s = state_] { s->Run(); });
}

StderrTail::~StderrTail() { Finish(); }

void StderrTail::Finish() {
    // Lets the destructor follow an explicit call. The flag has no lock, so Finish belongs to one
    // thread.
    if (finished_) return;
    finished_ = true;
    state_->stop.store(true);
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->done; });
}

std::string StderrTail::Text() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->tail;
}

std::string LastLine(const std::string& text) {
    std::string last;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        size_t b = text.find_first_not_of(" \t", start);
        // On a blank line b lands on the line end or beyond, so the earlier line is kept: "frame
        // 1\rError \n\n" gives "Error".
        if (b != std::string::npos && b < end) {
            size_t e = end;
            while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
            last = text.substr(b, e - b);
        }
        start = end + 1;
    }
    return last;
}

}  // namespace quadroll_cli
