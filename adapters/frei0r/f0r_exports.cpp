// The frei0r entry points of quadroll0r; each one forwards to the instance
// or the parameter table. The version script (Linux) or the .def file
// (Windows) keeps every other symbol inside the plug-in.
//
// Every entry point accepts what a careless host may pass: a null instance,
// info or value pointer, an unknown parameter index or a null frame does
// nothing. Nothing here throws.
// frei0r.h declares the entry points without C linkage of its own.
extern "C" {
#include <frei0r.h>
}

#include "adapters/frei0r/mixer.h"
#include "quadroll_version.h"

#ifdef _WIN32
#define QUADROLL_F0R_EXPORT extern "C"
#else
#define QUADROLL_F0R_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using quadroll_frei0r::FindParam;
using quadroll_frei0r::MixerInstance;

namespace {

MixerInstance* AsMixer(f0r_instance_t instance) { return static_cast<MixerInstance*>(instance); }

}  // namespace

QUADROLL_F0R_EXPORT int f0r_init(void) { return 1; }

QUADROLL_F0R_EXPORT void f0r_deinit(void) {}

QUADROLL_F0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    if (info == nullptr) return;
    info->name = "Four-piece roll";
    info->author = "quadroll";
    info->plugin_type = F0R_PLUGIN_TYPE_MIXER2;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = QUADROLL_VERSION_MAJOR;
    info->minor_version = QUADROLL_VERSION_MINOR;
    info->num_params = quadroll_frei0r::kParamCount;
    info->explanation =
        "Divides the frame into four quarters and rolls the first input away one quarter after "
        "another, like sheets of paper curling onto a cylinder, uncovering the second input. "
        "Animate position from 0 to 1. Output alpha is always opaque.";
}

QUADROLL_F0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
    const quadroll_frei0r::ParamInfo* param = FindParam(param_index);
    if (info == nullptr || param == nullptr) return;
    info->name = param->name;
    info->type = param->type;
    info->explanation = param->explanation;
}

QUADROLL_F0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    return MixerInstance::Create(width, height).release();
}

QUADROLL_F0R_EXPORT void f0r_destruct(f0r_instance_t instance) { delete AsMixer(instance); }

QUADROLL_F0R_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
    if (instance == nullptr) return;
    const quadroll_frei0r::ParamInfo* info = FindParam(param_index);
    if (info != nullptr && info->type == F0R_PARAM_STRING) {
        if (param != nullptr) AsMixer(instance)->settings().SetText(param_index, *static_cast<f0r_param_string*>(param));
        return;
    }
    AsMixer(instance)->settings().Set(param_index, static_cast<const double*>(param));
}

QUADROLL_F0R_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
    if (instance == nullptr) return;
    const quadroll_frei0r::ParamInfo* info = FindParam(param_index);
    if (info != nullptr && info->type == F0R_PARAM_STRING) {
        // The text is the plug-in's own and lives as long as the program.
        if (param != nullptr)
            *static_cast<f0r_param_string*>(param) = const_cast<char*>(AsMixer(instance)->settings().GetText(param_index));
        return;
    }
    AsMixer(instance)->settings().Get(param_index, static_cast<double*>(param));
}

QUADROLL_F0R_EXPORT void f0r_update2(f0r_instance_t instance, double /*time*/, const uint32_t* inframe1,
                                     const uint32_t* inframe2, const uint32_t* /*inframe3*/,
                                     uint32_t* outframe) {
    if (instance == nullptr) return;
    AsMixer(instance)->Render(inframe1, inframe2, outframe);
}

// A host that treats the mixer as a filter passes one input only: with the
// second input missing the output is left as it is.
QUADROLL_F0R_EXPORT void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe,
                                    uint32_t* outframe) {
    f0r_update2(instance, time, inframe, nullptr, nullptr, outframe);
}
