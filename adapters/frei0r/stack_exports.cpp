// The frei0r entry points of quadroll0r_stack, the filter form of the roll
// (stack_filter.h); each one forwards to the instance or the parameter
// table. The version script (Linux) or the .def file (Windows) keeps every
// other symbol inside the plug-in.
//
// Every entry point accepts what a careless host may pass: a null instance,
// info or value pointer, an unknown parameter index or a null frame does
// nothing. Nothing here throws.
extern "C" {
#include <frei0r.h>
}

#include "adapters/frei0r/stack_filter.h"
#include "quadroll_version.h"

#ifdef _WIN32
#define QUADROLL_F0R_EXPORT extern "C"
#else
#define QUADROLL_F0R_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using quadroll_frei0r::FindStackParam;
using quadroll_frei0r::StackInstance;

namespace {

StackInstance* AsStack(f0r_instance_t instance) { return static_cast<StackInstance*>(instance); }

}  // namespace

QUADROLL_F0R_EXPORT int f0r_init(void) { return 1; }

QUADROLL_F0R_EXPORT void f0r_deinit(void) {}

QUADROLL_F0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    if (info == nullptr) return;
    info->name = "Four-piece roll, side by side";
    info->author = "quadroll";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = QUADROLL_VERSION_MAJOR;
    info->minor_version = QUADROLL_VERSION_MINOR;
    info->num_params = quadroll_frei0r::kStackParamCount;
    info->explanation =
        "The four-piece roll as a filter: the input holds the first picture in its left half and "
        "the second in its right half; the left half of the output shows the roll at the frame's "
        "time, the right half the second picture. Crop the left half to keep the transition.";
}

QUADROLL_F0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
    const quadroll_frei0r::ParamInfo* param = FindStackParam(param_index);
    if (info == nullptr || param == nullptr) return;
    info->name = param->name;
    info->type = param->type;
    info->explanation = param->explanation;
}

QUADROLL_F0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    return StackInstance::Create(width, height).release();
}

QUADROLL_F0R_EXPORT void f0r_destruct(f0r_instance_t instance) { delete AsStack(instance); }

QUADROLL_F0R_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
    if (instance == nullptr) return;
    const quadroll_frei0r::ParamInfo* info = FindStackParam(param_index);
    if (info != nullptr && info->type == F0R_PARAM_STRING) {
        if (param != nullptr) AsStack(instance)->settings().SetText(param_index, *static_cast<f0r_param_string*>(param));
        return;
    }
    AsStack(instance)->settings().Set(param_index, static_cast<const double*>(param));
}

QUADROLL_F0R_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
    if (instance == nullptr) return;
    const quadroll_frei0r::ParamInfo* info = FindStackParam(param_index);
    if (info != nullptr && info->type == F0R_PARAM_STRING) {
        // The text is the plug-in's own and lives as long as the program.
        if (param != nullptr)
            *static_cast<f0r_param_string*>(param) = const_cast<char*>(AsStack(instance)->settings().GetText(param_index));
        return;
    }
    AsStack(instance)->settings().Get(param_index, static_cast<double*>(param));
}

QUADROLL_F0R_EXPORT void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe,
                                    uint32_t* outframe) {
    if (instance == nullptr) return;
    AsStack(instance)->Render(time, inframe, outframe);
}

// Hosts that call every plug-in through update2 hand a filter its input first.
QUADROLL_F0R_EXPORT void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                                     const uint32_t* /*inframe2*/, const uint32_t* /*inframe3*/,
                                     uint32_t* outframe) {
    f0r_update(instance, time, inframe1, outframe);
}
