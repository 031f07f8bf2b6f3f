// worker_pool.h - a few threads started once and reused for every job, so
// work split in parts costs no thread start per call.
//
// Run(parts, work) calls work(i) for every i in [0, parts) and returns when
// all are done: part 0 on the calling thread, the others on the pool's
// threads (at most size() - 1 of them run at once beside the caller). Only
// one thread calls Run at a time. An exception from a part is rethrown by
// Run once every part has ended.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quadroll_cli {

class WorkerPool {
public:
    // `threads` in all, the caller's included; 1 runs everything inline.
    explicit WorkerPool(size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    size_t size() const { return helpers_.size() + 1; }
    void Run(size_t parts, const std::function<void(size_t)>& work);

private:
    void Serve();

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* work_ = nullptr;
    size_t next_ = 0, parts_ = 0, running_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
};

}  // namespace quadroll_cli
