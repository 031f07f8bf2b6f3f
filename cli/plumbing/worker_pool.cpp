/*
 * Shares the parts of one job between the calling thread and a fixed set of helpers. Run publishes
 * the job under mutex_ and wakes the helpers; they and the caller then take numbers from next_
 * until none is left. Run returns only when running_ is back at zero, which is why work_ can point
 * at the caller's function instead of copying it.
 */
#include "cli/plumbing/worker_pool.h"

namespace quadroll_cli {

WorkerPool::WorkerPool(size_t threads) {
    for (size_t i = 1; i < threads; ++i) helpers_.emplace_back([this] { Serve(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void WorkerPool::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (work_ != nullptr && next_ < parts_); });
        if (stopping_) return;
        const size_t part = next_++;
        // Raised under the same lock that takes the part, so Run never finds all parts taken while
        // this one is not yet counted as running.
        ++running_;
        const std::function<void(size_t)>& work = *work_;
        lock.unlock();
        std::exception_ptr error;
        try {
            work(part);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) error_ = error;
        --running_;
        done_.notify_all();
    }
}

void WorkerPool::Run(size_t parts, const std::function<void(size_t)>& work) {
    if (parts == 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        next_ = 1;  // part 0 is ours
        parts_ = parts;
        error_ = nullptr;
    }
    wake_.notify_all();
    std::exception_ptr mine;
    try {
        work(0);
    } catch (...) {
        mine = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Parts nobody has taken yet run here too.
    while (next_ < parts_) {
        const size_t part = next_++;
        lock.unlock();
        try {
            work(part);
        } catch (...) {
            if (!mine) mine = std::current_exception();
        }
        lock.lock();
    }
    done_.wait(lock, [this] { return running_ == 0; });
    work_ = nullptr;
    // The caller's own exception wins over one from a helper; among helpers, the first recorded is
    // kept.
    if (!mine) mine = error_;
    if (mine) std::rethrow_exception(mine);
}

}  // namespace quadroll_cli
