/*
 * Builds the noise pictures a benchmark renders from, the requests that point at them and the
 * memcpy baseline, and loads the module to be measured. A loading failure ends the process with
 * status 2, so callers get a usable function pointer or do not continue.
 */
#include "bench/bench_pictures.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/frame_request.h"

namespace bench {

Pictures::Pictures(int32_t w, int32_t r, uint32_t seed) : width(w), rows(r), stride(PICTURE_STRIDE(w)) {
    testing_support::SetHeaderWidth(header, width);
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(rows);
    // A cheap generator: the content does not change the work, only the
    // bytes must not be all alike.
    uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    // The generator's state runs on through all three pictures, so from and to differ. The top
    // byte is used because the low bits of such a generator repeat after short periods.
    for (auto* picture : {&from, &to, &out}) {
        picture->resize(bytes);
        for (auto& b : *picture) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<uint8_t>(state >> 56);
        }
    }
}

// The request is built on this object's own buffers, so the object must outlive its use.
EffRequest Pictures::Request(float progress, uint32_t effectFlags, uint8_t options) {
    return testing_support::FrameRequest(out.data(), from.data(), to.data(), header, progress, effectFlags, options,
                                         {0, 0, width, rows});
}

void Pictures::CopyRectangle() {
    // Three bytes per pixel, without the row padding that stride includes.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int32_t r = 0; r < rows; ++r) {
        const size_t o = static_cast<size_t>(r) * static_cast<size_t>(stride);
        std::memcpy(out.data() + o, from.data() + o, rowBytes);
    }
}

vxDLLApplyEffectFn LoadApplyEffect(const char* path) {
    // RTLD_NOW resolves symbols here instead of during a timed call, and RTLD_LOCAL keeps two
    // loaded builds apart. The handle stays open because the returned function lives in the
    // library.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::exit(2);
    }
    auto fn = reinterpret_cast<vxDLLApplyEffectFn>(dlsym(handle, "vxDLLApplyEffect"));
    if (fn == nullptr) {
        std::fprintf(stderr, "%s has no vxDLLApplyEffect\n", path);
        std::exit(2);
    }
    return fn;
}

vxDLLApplyEffectFn ApplyEffect() {
    static const vxDLLApplyEffectFn apply = [] {
        // QUADROLL_MODULE names another build to measure, e.g. one of main.
        const char* env = std::getenv("QUADROLL_MODULE");
        // An empty variable counts as unset.
        return LoadApplyEffect(env != nullptr && *env != '\0' ? env : QUADROLL_MODULE_PATH);
    }();
    return apply;
}

}  // namespace bench
