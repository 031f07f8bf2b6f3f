// The converter's worker pool: every part runs once, on any number of
// threads, again and again; a part's exception reaches the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "cli/plumbing/worker_pool.h"

namespace quadroll_cli {
namespace {

TEST(WorkerPoolTest, EveryPartOnceEveryRun) {
    for (size_t threads : {1u, 2u, 8u}) {
        WorkerPool pool(threads);
        for (size_t parts : {1u, 3u, 8u, 20u}) {
            std::vector<std::atomic<int>> runs(parts);
            for (int round = 0; round < 50; ++round) pool.Run(parts, [&](size_t i) { ++runs[i]; });
            for (size_t i = 0; i < parts; ++i) EXPECT_EQ(runs[i].load(), 50) << threads << " threads, part " << i;
        }
    }
}

TEST(WorkerPoolTest, AFailingPartFailsTheRun) {
    WorkerPool pool(4);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run(6,
                          [&](size_t i) {
                              ++ran;
                              if (i == 4) throw std::runtime_error("part 4");
                          }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 6);
    pool.Run(2, [&](size_t) { ++ran; });  // and the pool still works
    EXPECT_EQ(ran.load(), 8);
}

}  // namespace
}  // namespace quadroll_cli
