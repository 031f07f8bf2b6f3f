// Which store path a frame takes from what is in the cache: the lines the
// probe picks, the timing kernel against lines flushed from the cache and
// lines just read, the choice that follows, and frames drawn whichever way
// it went against the literal renderer. The timing cases ask for the
// expected answer in at least one of many tries, so that a busy machine
// (an interrupt during a timed load, another core pushing a line out)
// cannot turn them red, while a probe that always answers the same way
// fails one of each pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/apply_effect.h"
#include "render/cache_probe.h"
#include "render/kernel_set.h"
#include "render/stream_bytes.h"
#include "tests/reference/literal_renderer.h"
#include "tests/support/frame_request.h"
#include "tests/support/noise.h"

#if defined(QUADROLL_X86_KERNELS)
#include <emmintrin.h>
#endif

namespace {

using quadroll::LineProbe;

constexpr uintptr_t kPage = 4096;

uintptr_t PageOf(const uint8_t* p) { return reinterpret_cast<uintptr_t>(p) / kPage; }

// Rows of every length against page boundaries at every distance, both row
// orders: each pair lies in one row, on one page, a kilobyte apart; rows
// too short to hold that piece in one page add nothing.
TEST(LineProbe, PairsLieInOneRowOnOnePage) {
    struct Case {
        ptrdiff_t rowBytes, gap;  // stride = rowBytes + gap, negated for bottom-up rows
        int32_t rows;
        bool bottomUp;
        bool probed;
        ptrdiff_t onlyShift = -1;  // where >= 0, this shift of the buffer alone
    };
    const Case cases[] = {
        {3840, 0, 720, false, true},      // 1280x720, no padding
        {5760, 0, 1080, false, true},     // 1920x1080
        {5760, 4, 1080, true, true},      // padded, bottom-up
        {4 * 1921, 0, 40, false, true},   // 4-byte rows
        {2176, 0, 500, false, true},      // two pages' pieces, the larger always 1088
        {1087, 0, 4000, false, false},    // too short wherever it starts
        // Rows of 2000 bytes a page apart, at three distances from the
        // page's start: whole in the page; 1095 and 905 bytes on its two
        // pages; 996 and 1004, too short either side.
        {2000, 2096, 90, false, true, 0},
        {2000, 2096, 90, false, true, 3001},
        {2000, 2096, 90, true, false, 3100},
        {20000, 96, 60, true, true},      // rows spanning several pages
    };
    for (const Case& c : cases) {
        const ptrdiff_t stride = c.rowBytes + c.gap;
        std::vector<uint8_t> buffer(static_cast<size_t>(stride) * static_cast<size_t>(c.rows) + 2 * kPage);
        for (const ptrdiff_t shift : {ptrdiff_t{0}, ptrdiff_t{64}, ptrdiff_t{1000}, ptrdiff_t{3001}, ptrdiff_t{3100}}) {
            if (c.onlyShift >= 0 && shift != c.onlyShift) continue;
            // `shift` bytes past a page boundary.
            const auto base = reinterpret_cast<uintptr_t>(buffer.data());
            uint8_t* first = buffer.data() + (kPage - base % kPage) % kPage + shift;
            uint8_t* origin = c.bottomUp ? first + stride * (c.rows - 1) : first;
            const ptrdiff_t signedStride = c.bottomUp ? -stride : stride;
            LineProbe probe;
            const bool added = probe.Pick(origin, signedStride, c.rowBytes, c.rows);
            ASSERT_EQ(added, c.probed) << "row bytes " << c.rowBytes << ", shift " << shift;
            ASSERT_EQ(probe.count, added ? LineProbe::kLines : 0);
            std::vector<int32_t> rows;
            for (int i = 0; i < probe.count; ++i) {
                const ptrdiff_t at = probe.page[i] - origin;
                // The buffer row, whichever order.
                const int32_t row = static_cast<int32_t>(
                    c.bottomUp ? (-at + stride - 1) / stride : at / stride);
                const uint8_t* rowStart = origin + ptrdiff_t{row} * signedStride;
                ASSERT_GE(probe.page[i], rowStart) << "line " << i;
                ASSERT_LT(probe.timed[i], rowStart + c.rowBytes) << "line " << i;
                ASSERT_EQ(probe.timed[i] - probe.page[i], LineProbe::kApart);
                ASSERT_EQ(PageOf(probe.page[i]), PageOf(probe.timed[i])) << "line " << i << ", shift " << shift;
                rows.push_back(row);
            }
            // Spread: no row twice where there are rows enough.
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
        }
    }
}

#if defined(QUADROLL_X86_KERNELS)

constexpr int kTries = 50;

// A sanitizer's checks run inside the timed loads and touch its shadow
// memory, so there the timings measure the runtime, not the cache; the
// sanitized builds still draw every frame either way below.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kTimingsTellTheCache = false;
#else
constexpr bool kTimingsTellTheCache = true;
#endif
#define SKIP_WITHOUT_CACHE_TIMINGS() \
    if (!kTimingsTellTheCache) GTEST_SKIP() << "timed loads under a sanitizer measure its runtime"

void Flush(const uint8_t* p, size_t bytes) {
    for (size_t i = 0; i < bytes; i += 64) _mm_clflush(p + i);
    _mm_mfence();
}

// Not instrumented by the sanitizers, whose shadow memory would push out
// of the cache what this brings in.
__attribute__((no_sanitize("address", "thread"))) void Read(const uint8_t* p, size_t bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes; i += 64) sum += static_cast<const volatile uint8_t*>(p)[i];
    static_cast<void>(sum);
}

// Lines just read count as cached, flushed ones as cold, and the count
// stops at `enough`.
TEST(ColdLines, TellsFlushedLinesFromCachedOnes) {
    SKIP_WITHOUT_CACHE_TIMINGS();
    const ptrdiff_t rowBytes = 5760;
    const int32_t rows = 64;
    std::vector<uint8_t> picture(static_cast<size_t>(rowBytes) * rows, 1);
    LineProbe probe;
    ASSERT_TRUE(probe.Pick(picture.data(), rowBytes, rowBytes, rows));
    int cachedSeen = 0, coldSeen = 0, stoppedSeen = 0;
    for (int t = 0; t < kTries; ++t) {
        Read(picture.data(), picture.size());
        cachedSeen += quadroll::ColdLines_SSE2(probe, LineProbe::kLines) == 0;
        Flush(picture.data(), picture.size());
        coldSeen += quadroll::ColdLines_SSE2(probe, LineProbe::kLines) == LineProbe::kLines;
        Flush(picture.data(), picture.size());
        const int stopped = quadroll::ColdLines_SSE2(probe, 2);
        ASSERT_LE(stopped, 2);
        stoppedSeen += stopped == 2;
    }
    EXPECT_GT(cachedSeen, 0) << "lines just read never all counted as cached";
    EXPECT_GT(coldSeen, 0) << "flushed lines never all counted as cold";
    EXPECT_GT(stoppedSeen, 0);
}

// Three pictures of one frame: rows padded to 4 bytes as the editor's.
struct Pictures {
    int32_t width, rows;
    ptrdiff_t rowBytes, stride;
    std::vector<uint8_t> out, from, to;
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    Pictures(int32_t w, int32_t h)
        : width(w), rows(h), rowBytes(ptrdiff_t{3} * w), stride(PICTURE_STRIDE(w)),
          out(static_cast<size_t>(stride) * static_cast<size_t>(h)), from(out.size()), to(out.size()) {
        testing_support::FillNoise(from, 1);
        testing_support::FillNoise(to, 2);
        testing_support::FillNoise(out, 3);
        testing_support::SetHeaderWidth(header, w);
    }
    bool Streams() const {
        LineProbe probed;
        return quadroll::StreamOutput(&probed, out.data(), stride, rowBytes, rows);
    }
    // The output last, as a host that draws again finds it.
    void ReadAll() const {
        for (const auto* p : {&from, &to, &out}) Read(p->data(), p->size());
    }
    // Draws the whole picture into `into` (the output unless given).
    void Draw(uint32_t flags, float progress, uint8_t* into = nullptr) {
        const EffRequest request = testing_support::FrameRequest(into != nullptr ? into : out.data(), from.data(),
                                                                 to.data(), header, progress, flags, 0,
                                                                 {0, 0, width, rows});
        if (into != nullptr) {
            literal::ApplyEffect(1, &request);
        } else {
            quadroll::ApplyEffect(1, &request);
        }
    }
};

bool ProcessorStreams() { return quadroll::ActiveKernelSet().stream != nullptr; }

// From 1 MB on: an output just read draws with ordinary stores, a flushed
// one streams.
TEST(StreamOutput, FollowsWhatIsInTheCache) {
    if (!ProcessorStreams()) GTEST_SKIP() << "no streaming kernel on this processor";
    SKIP_WITHOUT_CACHE_TIMINGS();
    Pictures p(1280, 720);
    int cachedKept = 0, outputStreamed = 0;
    for (int t = 0; t < kTries; ++t) {
        p.ReadAll();
        cachedKept += !p.Streams();
        p.ReadAll();
        Flush(p.out.data(), p.out.size());
        outputStreamed += p.Streams();
    }
    EXPECT_GT(cachedKept, 0) << "a frame whose output is cached always streamed";
    EXPECT_GT(outputStreamed, 0) << "a frame whose output was flushed never streamed";
}

// Below 1 MB nothing streams, from 16 MB on everything does, and a
// threshold forced for a test decides alone, whatever the cache holds.
TEST(StreamOutput, SizesDecideAtEitherEnd) {
    if (!ProcessorStreams()) GTEST_SKIP() << "no streaming kernel on this processor";
    Pictures small(600, 500);  // 0.9 MB
    Flush(small.out.data(), small.out.size());
    EXPECT_FALSE(small.Streams());
    Pictures large(3840, 1460);  // 16.04 MB
    large.ReadAll();
    EXPECT_TRUE(large.Streams());
    Pictures p(1280, 720);
    quadroll::SetStreamThresholdForTests(0);
    p.ReadAll();
    const bool forced = p.Streams();
    quadroll::SetStreamThresholdForTests(-1);
    EXPECT_TRUE(forced);
}

// A frame that streamed leaves the lines its probe looked at in the cache,
// so that the next frame from the same pictures, with nothing else in
// between, draws with ordinary stores again rather than streaming on
// because this one did.
TEST(StreamOutput, AStreamedFrameDoesNotMakeTheNextOneStream) {
    if (!ProcessorStreams()) GTEST_SKIP() << "no streaming kernel on this processor";
    SKIP_WITHOUT_CACHE_TIMINGS();
    Pictures p(1280, 720);
    int kept = 0;
    for (int t = 0; t < kTries && kept == 0; ++t) {
        Flush(p.out.data(), p.out.size());
        p.Draw(EFFECT_FLAG_HORIZONTAL, 0.3f);
        kept += !p.Streams();
    }
    EXPECT_GT(kept, 0);
}

// Real sizes drawn whichever way the probe chose, output flushed first (so
// that it streams) or just read (so that it does not): the literal
// renderer's bytes, the row padding untouched.
TEST(StreamOutput, FramesMatchTheLiteralRendererEitherWay) {
    if (!ProcessorStreams()) GTEST_SKIP() << "no streaming kernel on this processor";
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1921, 1081}}) {
        Pictures p(w, h);
        for (const uint32_t flags : {EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL}) {
            for (const float progress : {0.13f, 0.62f}) {
                for (const bool flushed : {true, false}) {
                    std::vector<uint8_t> expected = p.out;
                    p.Draw(flags, progress, expected.data());
                    if (flushed) {
                        Flush(p.out.data(), p.out.size());
                    } else {
                        p.ReadAll();
                    }
                    p.Draw(flags, progress);
                    ASSERT_TRUE(p.out == expected)
                        << w << "x" << h << " flags " << flags << " progress " << progress << " flushed " << flushed;
                }
            }
        }
    }
}

#endif

}  // namespace
