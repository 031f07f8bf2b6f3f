/*
 * Loads the plug-in as a shared library and resolves its two entry points, with the platform
 * differences confined to three small helpers. A constructed PluginModule holds a live handle and
 * two non-null functions, and those functions are usable only while it exists, since its
 * destructor unloads the library. DefaultModulePath is independent of the class and finds a file
 * to load when none was named.
 */
#include "cli/module/plugin_module.h"

#include <filesystem>
#include <vector>

#include "cli/plumbing/cli_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quadroll_cli {

namespace {

#ifdef _WIN32
constexpr const char* kModuleFile = "quadroll.dll";

void* OpenModule(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    // GetLastError is read straight after the failed load, before another system call can
    // overwrite it.
    if (module == nullptr) error = "cannot load (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(module);
}
void* Symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}
void CloseModule(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }
#else
constexpr const char* kModuleFile = "quadroll.so";

void* OpenModule(const std::string& path, std::string& error) {
    // dlopen searches the library path for a bare name; a host names a file.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of an effect, and
    // RTLD_LOCAL keeps the module's symbols out of those that later libraries resolve against.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may return null, which must not be assigned to a string.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load";
    }
    return handle;
}
void* Symbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseModule(void* handle) { dlclose(handle); }
#endif

}  // namespace

PluginModule::PluginModule(const std::string& path) : path_(path) {
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined is reported as not
    // found too.
    if (!std::filesystem::exists(path, ec)) throw Failure(path + ": plug-in module not found");
    std::string error;
    handle_ = OpenModule(path, error);
    if (handle_ == nullptr) throw Failure(path + ": not a loadable plug-in module: " + error);
    apply_ = reinterpret_cast<vxDLLApplyEffectFn>(Symbol(handle_, "vxDLLApplyEffect"));
    describe_ = reinterpret_cast<vxDLLGetEffInfoFn>(Symbol(handle_, "vxDLLGetEffInfo"));
    if (apply_ == nullptr || describe_ == nullptr) {
        // The destructor does not run when a constructor throws, so the handle has to be released
        // here.
        CloseModule(handle_);
        throw Failure(path + ": not a quadroll plug-in module (vxDLLApplyEffect or vxDLLGetEffInfo missing)");
    }
}

PluginModule::~PluginModule() { CloseModule(handle_); }

std::string DefaultModulePath() {
    std::filesystem::path exe;
#ifdef _WIN32
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // A result of MAX_PATH means the name was truncated; exe then stays empty, as it does on
    // failure.
    if (n > 0 && n < MAX_PATH) exe = std::string(buffer, n);
#else
    std::error_code ec;
    exe = std::filesystem::read_symlink("/proc/self/exe", ec);
#endif
    // Without the program's own location only the bare file name is left, which the non-Windows
    // OpenModule reads as a file in the current folder.
    if (exe.empty()) return kModuleFile;
    std::vector<std::filesystem::path> places{exe.parent_path() / kModuleFile};
#ifdef QUADROLL_MODULE_DIR_FROM_PROGRAM
    // The folder is relative to the program, and lexically_normal folds any ".." by text alone, so
    // the path reads cleanly in the error below.
    places.push_back((exe.parent_path() / QUADROLL_MODULE_DIR_FROM_PROGRAM / kModuleFile).lexically_normal());
#endif
    std::string looked;
    for (const auto& place : places) {
        std::error_code missing;
        // The first place that exists wins, so a module beside the program is preferred to the
        // configured folder.
        if (std::filesystem::exists(place, missing)) return place.string();
        looked += (looked.empty() ? "" : ", ") + place.string();
    }
    // The installation is incomplete: a matter of this machine.
    throw EnvironmentFailure(std::string(kModuleFile) + ": plug-in module not found (looked in " + looked +
                             "; name one with --plugin)");
}

}  // namespace quadroll_cli
