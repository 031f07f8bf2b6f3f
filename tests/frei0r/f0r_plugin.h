// f0r_plugin.h - loads the built quadroll0r.so the way a frei0r host does
// (dlopen, then every entry point by name), so tests drive the real file.
#pragma once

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

// QUADROLL_FREI0R_PATH (set by the build), loaded and f0r_init-ed once per
// process; aborts the test binary with a message when an entry is missing.
const F0rPlugin& Plugin();

}  // namespace frei0r_testing
