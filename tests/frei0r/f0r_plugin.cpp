#include "tests/frei0r/f0r_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace frei0r_testing {

namespace {

template <typename Fn>
void Resolve(void* handle, const char* name, Fn* fn) {
    *fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (*fn == nullptr) {
        std::fprintf(stderr, "%s lacks %s\n", QUADROLL_FREI0R_PATH, name);
        std::abort();
    }
}

}  // namespace

const F0rPlugin& Plugin() {
    static const F0rPlugin plugin = [] {
        void* handle = dlopen(QUADROLL_FREI0R_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", QUADROLL_FREI0R_PATH, dlerror());
            std::abort();
        }
        F0rPlugin p{};
        Resolve(handle, "f0r_init", &p.init);
        Resolve(handle, "f0r_deinit", &p.deinit);
        Resolve(handle, "f0r_get_plugin_info", &p.get_plugin_info);
        Resolve(handle, "f0r_get_param_info", &p.get_param_info);
        Resolve(handle, "f0r_construct", &p.construct);
        Resolve(handle, "f0r_destruct", &p.destruct);
        Resolve(handle, "f0r_set_param_value", &p.set_param_value);
        Resolve(handle, "f0r_get_param_value", &p.get_param_value);
        Resolve(handle, "f0r_update", &p.update);
        Resolve(handle, "f0r_update2", &p.update2);
        if (p.init() != 1) {
            std::fprintf(stderr, "f0r_init of %s failed\n", QUADROLL_FREI0R_PATH);
            std::abort();
        }
        return p;
    }();
    return plugin;
}

}  // namespace frei0r_testing
