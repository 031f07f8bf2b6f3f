// module_loader.h - loads the built plug-in module the way a host does
// (dlopen, then the two exports by name) so tests exercise the real file.
#pragma once

#include <string>

#include "host/quadroll_plugin.h"

namespace testing_support {

struct LoadedModule {
    void* handle = nullptr;
    vxDLLApplyEffectFn apply = nullptr;
    vxDLLGetEffInfoFn describe = nullptr;
    std::string error;
};

// Loads QUADROLL_MODULE_PATH (set by the build) once per process; aborts the
// test binary with a message when the module or an export is missing.
const LoadedModule& Module();

}  // namespace testing_support
