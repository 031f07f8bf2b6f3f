// plugin_module.h - the plug-in module, loaded at run time as the editor
// loads it.
//
// The module file is opened by path (dlopen; LoadLibrary on Windows) and its
// two exports are looked up by their plain names and called through the
// public header's function types. Nothing of the renderer is linked in.
// Load throws Failure naming the file when it cannot be opened or lacks an
// export. The module stays loaded for the life of the object.
#pragma once

#include <string>

#include "host/quadroll_plugin.h"

namespace quadroll_cli {

class PluginModule {
public:
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::string& path() const { return path_; }

    // Both return the module's result (always 1 for a sound module).
    int32_t Describe(EffInfo* info) const { return describe_(info); }
    int32_t Apply(const EffRequest& request) const { return apply_(1, &request); }

private:
    std::string path_;
    void* handle_ = nullptr;
    vxDLLApplyEffectFn apply_ = nullptr;
    vxDLLGetEffInfoFn describe_ = nullptr;
};

// The module to load when none is named: quadroll.so (quadroll.dll on
// Windows) in the folder of the running executable, as in the build tree;
// else, on Linux, in the installed module folder found from the program's
// own location (QUADROLL_MODULE_DIR_FROM_PROGRAM, e.g. ../lib/quadroll), so
// an installed prefix works wherever it is moved. Throws Failure naming every
// place looked when none holds the file.
std::string DefaultModulePath();

}  // namespace quadroll_cli
