// Calls on different output pictures (or different EffInfo records) at the
// same time, through the loaded module as a host makes them. Run under the
// ThreadSanitizer build, a shared value written by a call would show up as a
// race; in every build, each result must equal the same call made alone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/module_loader.h"
#include "tests/support/picture_set.h"

namespace {

using testing_support::Module;
using testing_support::PictureSet;

constexpr int kThreads = 12;

// Runs body(t) on kThreads threads, t = 0 .. kThreads-1, holding each until
// all have started so that the calls overlap; returns when all are done.
template <typename Body>
void OnAllThreadsAtOnce(Body body) {
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            body(t);
        });
    }
    for (auto& thread : threads) thread.join();
}

struct Frame {
    float progress;
    uint32_t flags;
    uint8_t options;
};

TEST(Concurrency, FramesOfOneTransitionRenderedAtOnceMatchFramesRenderedAlone) {
    // Odd sizes, so every quarter has a shared middle line; the rectangle
    // leaves a border and the rows have padding.
    PictureSet set(321, 203, 21);
    const int32_t rx = 3, ry = 2, rw = 315, rh = 199;

    // Frames from every phase of both styles, forwards and reversed.
    std::vector<Frame> frames;
    for (int i = 0; i < 3 * kThreads; ++i) {
        const float progress = static_cast<float>(i + 1) / static_cast<float>(3 * kThreads + 1);
        frames.push_back({progress, i % 2 ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL,
                          static_cast<uint8_t>(i % 3 == 0 ? EFFECT_OPTION_REVERSE : 0)});
    }

    const std::vector<uint8_t> blank = set.out;
    auto renderInto = [&](std::vector<uint8_t>& out, const Frame& f) {
        EffRequest request = set.Request(f.progress, f.flags, f.options, rx, ry, rw, rh);
        request.outBits = out.data() + testing_support::kGuard;
        return Module().apply(1, &request);
    };

    std::vector<std::vector<uint8_t>> alone(frames.size(), blank);
    for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(renderInto(alone[i], frames[i]), 1);

    const auto from0 = set.from, to0 = set.to;
    std::vector<std::vector<uint8_t>> together(frames.size(), blank);
    std::vector<int32_t> results(frames.size(), 0);
    std::vector<int> mismatches(frames.size(), 0);
    constexpr int kRounds = 3;
    OnAllThreadsAtOnce([&](int t) {
        // Every round redraws the same frames over the previous result: each
        // call must write its whole rectangle the same way again.
        for (int round = 0; round < kRounds; ++round) {
            for (size_t i = static_cast<size_t>(t); i < frames.size(); i += kThreads) {
                results[i] = renderInto(together[i], frames[i]);
                if (together[i] != alone[i]) ++mismatches[i];
            }
        }
    });

    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(results[i], 1) << "frame " << i;
        EXPECT_EQ(mismatches[i], 0) << "frame " << i << " at progress " << frames[i].progress;
        EXPECT_FALSE(together[i] == blank) << "frame " << i << " drew nothing";
    }
    EXPECT_EQ(set.from, from0);
    EXPECT_EQ(set.to, to0);
}

TEST(Concurrency, DescriptionsFilledAtOnceMatchOneFilledAlone) {
    EffInfo alone;
    std::memset(&alone, 0xFF, sizeof alone);
    ASSERT_EQ(Module().describe(&alone), 1);

    constexpr int kRounds = 200;
    std::vector<EffInfo> records(kThreads);
    std::vector<int> mismatches(kThreads, 0);
    OnAllThreadsAtOnce([&](int t) {
        for (int round = 0; round < kRounds; ++round) {
            std::memset(&records[t], 0xFF, sizeof(EffInfo));
            if (Module().describe(&records[t]) != 1 || std::memcmp(&records[t], &alone, sizeof(EffInfo)) != 0) {
                ++mismatches[t];
            }
        }
    });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
