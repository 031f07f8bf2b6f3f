/*
 * Opens the module on the first call to Module() and hands every later caller the same handle and
 * entry points.
 */
#include "tests/support/module_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

const LoadedModule& Module() {
    // A function-local static is initialised once, even with concurrent first calls. The handle is
    // never closed, so the function pointers stay valid.
    static const LoadedModule module = [] {
        LoadedModule m;
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test.
        m.handle = dlopen(QUADROLL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (m.handle == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", QUADROLL_MODULE_PATH, dlerror());
            std::abort();
        }
        m.apply = reinterpret_cast<vxDLLApplyEffectFn>(dlsym(m.handle, "vxDLLApplyEffect"));
        m.describe = reinterpret_cast<vxDLLGetEffInfoFn>(dlsym(m.handle, "vxDLLGetEffInfo"));
        if (m.apply == nullptr || m.describe == nullptr) {
            std::fprintf(stderr, "%s lacks an export\n", QUADROLL_MODULE_PATH);
            std::abort();
        }
        return m;
    }();
    return module;
}

}  // namespace testing_support
