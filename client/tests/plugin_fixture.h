// Test plug-ins (built from plugins/test_plugin.cpp into TEST_PLUGIN_DIR) and the host side of
// looking into a loaded library.
#pragma once

#include "engine/paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <string>

// Puts the test plug-in `variant` where the loader looks for `fileName`, a path under the data
// folder ("cache\\scripts.x.dll").
inline void InstallPlugin(const char* variant, const std::string& fileName)
{
    namespace fs = std::filesystem;
    fs::path target = fs::path("data") / ToHostPath(fileName);
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::path(TEST_PLUGIN_DIR) / (std::string(variant) + ".dll"), target,
                  fs::copy_options::overwrite_existing);
}

inline bool IsLoaded(const std::string& enginePath)
{
#if defined(_WIN32)
    std::string path = std::filesystem::absolute(ToHostPath(enginePath)).string();
    return GetModuleHandleA(path.c_str()) != nullptr;
#else
    void* handle = dlopen(ToHostPath(enginePath).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
#endif
}

template <typename Function>
Function FindIn(void* module, const char* name)
{
#if defined(_WIN32)
    // Through the generic function type: FARPROC itself has a signature of its own.
    FARPROC found = GetProcAddress(static_cast<HMODULE>(module), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
#else
    return reinterpret_cast<Function>(dlsym(module, name));
#endif
}
