// kernel_sets.h - the kernel sets of this build, and forcing one for a test.
//
// Tests that run once per set take KernelSetNames() as their parameters, so
// a set added to the table is tested without a line of test code. A set the
// processor cannot run is skipped, and says so.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "render/cpu_features.h"
#include "render/kernel_set.h"

namespace testing_support {

inline bool ProcessorRuns(const quadroll::KernelSet& set) {
    return (quadroll::CpuFeatures() & set.needs) == set.needs;
}

inline std::vector<std::string> KernelSetNames() {
    std::vector<std::string> names;
    for (const quadroll::KernelSet& set : quadroll::KernelSets()) names.emplace_back(set.name);
    return names;
}

inline const quadroll::KernelSet& KernelSetNamed(const std::string& name) {
    for (const quadroll::KernelSet& set : quadroll::KernelSets()) {
        if (name == set.name) return set;
    }
    ADD_FAILURE() << "no kernel set " << name;
    return quadroll::KernelSets()[0];
}

// While it lives, the renderer chooses `set`: the CPU mask keeps only the
// features the set needs. The set's kernels are also reachable directly.
class ForcedKernelSet {
  public:
    explicit ForcedKernelSet(const quadroll::KernelSet& set) { quadroll::MaskCpuFeatures(set.needs); }
    ~ForcedKernelSet() { quadroll::MaskCpuFeatures(quadroll::kCpuAll); }
    ForcedKernelSet(const ForcedKernelSet&) = delete;
    ForcedKernelSet& operator=(const ForcedKernelSet&) = delete;
};

// The parameter of a test run once per kernel set; skips the test where the
// processor lacks the set, else forces it for the test's length.
class PerKernelSet : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!ProcessorRuns(Set())) GTEST_SKIP() << "this processor does not run the " << GetParam() << " kernels";
        forced_.emplace(Set());
        ASSERT_STREQ(quadroll::ActiveKernelSet().name, Set().name);
    }
    void TearDown() override { forced_.reset(); }
    const quadroll::KernelSet& Set() const { return KernelSetNamed(GetParam()); }

  private:
    std::optional<ForcedKernelSet> forced_;
};

}  // namespace testing_support
