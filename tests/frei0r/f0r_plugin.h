// f0r_plugin.h - loads the built quadroll0r.so the way a frei0r host does
// (dlopen, then every entry point by name), so tests drive the real file.
// The table of entry points and ResolveEntries serve the Windows frei0r
// host too, which finds them with GetProcAddress.
#pragma once

#include <type_traits>

extern "C" {
#include <frei0r.h>
}

namespace frei0r_testing {

struct F0rPlugin {
    int (*init)();
    void (*deinit)();
    void (*get_plugin_info)(f0r_plugin_info_t*);
    void (*get_param_info)(f0r_param_info_t*, int);
    f0r_instance_t (*construct)(unsigned int, unsigned int);
    void (*destruct)(f0r_instance_t);
    void (*set_param_value)(f0r_instance_t, f0r_param_t, int);
    void (*get_param_value)(f0r_instance_t, f0r_param_t, int);
    void (*update)(f0r_instance_t, double, const uint32_t*, uint32_t*);
    void (*update2)(f0r_instance_t, double, const uint32_t*, const uint32_t*, const uint32_t*, uint32_t*);
};

// Fills every entry of plugin with lookup(name), a void* for each f0r_*
// name; calls missing(name) for each one not found. True when all are there.
template <typename Lookup, typename Missing>
bool ResolveEntries(Lookup lookup, Missing missing, F0rPlugin* plugin) {
    bool all = true;
    auto resolve = [&](const char* name, auto* entry) {
        *entry = reinterpret_cast<std::remove_pointer_t<decltype(entry)>>(lookup(name));
        if (*entry == nullptr) {
            missing(name);
            all = false;
        }
    };
    resolve("f0r_init", &plugin->init);
    resolve("f0r_deinit", &plugin->deinit);
    resolve("f0r_get_plugin_info", &plugin->get_plugin_info);
    resolve("f0r_get_param_info", &plugin->get_param_info);
    resolve("f0r_construct", &plugin->construct);
    resolve("f0r_destruct", &plugin->destruct);
    resolve("f0r_set_param_value", &plugin->set_param_value);
    resolve("f0r_get_param_value", &plugin->get_param_value);
    resolve("f0r_update", &plugin->update);
    resolve("f0r_update2", &plugin->update2);
    return all;
}

// QUADROLL_FREI0R_PATH (set by the build), loaded and f0r_init-ed once per
// process; aborts the test binary with a message when an entry is missing.
const F0rPlugin& Plugin();

}  // namespace frei0r_testing
