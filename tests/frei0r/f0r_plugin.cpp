/*
 * Builds one function-local static table of entry points on the first call and hands every caller
 * a reference to it; load, lookup and init run in that order, each aborting on failure.
 */
#include "tests/frei0r/f0r_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace frei0r_testing {

const F0rPlugin& Plugin() {
    static const F0rPlugin plugin = [] {
        // RTLD_NOW makes undefined functions fail here, not mid-test; the handle stays open
        // because the table points into the library.
        void* handle = dlopen(QUADROLL_FREI0R_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", QUADROLL_FREI0R_PATH, dlerror());
            std::abort();
        }
        F0rPlugin p{};
        if (!ResolveEntries([handle](const char* name) { return dlsym(handle, name); },
                            [](const char* name) { std::fprintf(stderr, "%s lacks %s\n", QUADROLL_FREI0R_PATH, name); },
                            &p))
            std::abort();
        if (p.init() != 1) {
            std::fprintf(stderr, "f0r_init of %s failed\n", QUADROLL_FREI0R_PATH);
            std::abort();
        }
        return p;
    }();
    return plugin;
}

}  // namespace frei0r_testing
