// The module's two exports; every other symbol stays inside the module.
#define QUADROLL_BUILDING_MODULE 1
#include "host/quadroll_plugin.h"

#include "host/apply_effect.h"
#include "host/eff_info.h"

extern "C" {

int32_t QUADROLL_CALL vxDLLApplyEffect(int32_t enable, const EffRequest* request) {
    return quadroll::ApplyEffect(enable, request);
}

int32_t QUADROLL_CALL vxDLLGetEffInfo(EffInfo* info) { return quadroll::DescribeEffect(info); }

}  // extern "C"
