// The OBS module quadroll-obs: registers the transition and carries its
// texts (data/locale/*.ini).
#include <obs-module.h>

#include "adapters/obs/roll_transition.h"

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("quadroll-obs", "en-US")

MODULE_EXPORT const char* obs_module_name(void) { return "quadroll-obs"; }

MODULE_EXPORT const char* obs_module_description(void) {
    return "The four-piece roll as a scene transition";
}

bool obs_module_load(void) {
    const obs_source_info info = quadroll_obs::RollTransitionInfo();
    obs_register_source(&info);
    return true;
}
