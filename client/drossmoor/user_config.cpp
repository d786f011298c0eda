// "void SetUserConfig(string[]& keyValues)": the scripts' writer of the user configuration file.
#include "client.h"
#include "config_file.h"
#include "file_manager.h"
#include "game_options.h"
#include "options.h"
#include "paths.h"
#include "script_string.h"
#include "text.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace AngelScript;

void DAClient::SScriptFunc::Global_SetUserConfig(CScriptArray& keyValues)
{
    FileManager file;
    bool scriptsGaveUiScale = false;
    asUINT count = keyValues.GetSize();
    for (asUINT i = 0; count >= 2 && i < count - 1; i += 2) {
        const std::string& key = static_cast<const ScriptString*>(keyValues.At(i))->Text();
        std::string value = static_cast<const ScriptString*>(keyValues.At(i + 1))->Text();
        // Scripts see only the interface size; saving it unchanged must keep the real size.
        if (EqualsNoCase(key, "ScreenWidth") && StrToInt(value) == GameOpt.ScreenWidth)
            value = std::to_string(RealScreenWidth);
        else if (EqualsNoCase(key, "ScreenHeight") && StrToInt(value) == GameOpt.ScreenHeight)
            value = std::to_string(RealScreenHeight);
        if (EqualsNoCase(key, "UiScale"))
            scriptsGaveUiScale = true;
        file.AppendOutText(key);
        file.AppendOutText(" = ");
        file.AppendOutText(value);
        file.AppendOutText("\n");
    }
    if (!scriptsGaveUiScale && UiScaleConfigured > 0)
        file.AppendOutText("UiScale = " + std::to_string(UiScaleConfigured) + "\n");

    char name[4096];
    std::snprintf(name, sizeof(name), "%s", GetConfigFileName().c_str());
    // Written beside the file and moved over it, so that a write failing midway cannot leave
    // the player's settings cut short.
    const std::string temporary = std::string(name) + ".tmp";
    const std::filesystem::path temporaryPath = ToFsPath(GetDataPath(PT_ROOT) + temporary);
    std::error_code error;
    if (!file.SaveOutBufToFile(temporary, PT_ROOT)) {
        std::filesystem::remove(temporaryPath, error);
        return;
    }
    std::filesystem::rename(temporaryPath, ToFsPath(GetDataPath(PT_ROOT) + name), error);
    if (error)
        std::filesystem::remove(temporaryPath, error);
}
