#include "drossmoor/plugin_layout.h"

#include "log.h"
#include "platform/platform.h"
#include "plugins/davuzad.h"

const uint32_t kPluginLayoutVersion = DAVUZAD_PLUGIN_ABI_VERSION;

bool CheckPluginLayout(const Platform::Library& library, const char* name)
{
    using VersionFunction = uint32_t(DAVUZAD_CDECL*)();
    auto version = reinterpret_cast<VersionFunction>(library.Find("DAvuzadPluginAbiVersion"));
    if (!version) {
        WriteLogF("Script::LoadDynamicLibrary",
                  " - Script DLL<%s> has no layout version, rebuild it with the current "
                  "davuzad.h.\n",
                  name);
        return true;
    }
    if (version() == kPluginLayoutVersion)
        return true;
    WriteLogF("Script::LoadDynamicLibrary",
              " - Script DLL<%s> was built for layout version<%u>, engine has<%u>. Rebuild it "
              "with the current davuzad.h.\n",
              name, static_cast<unsigned>(version()), static_cast<unsigned>(kPluginLayoutVersion));
    return false;
}
