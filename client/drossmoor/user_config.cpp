// "void SetUserConfig(string[]& keyValues)": the scripts' writer of the user configuration file.
#include "drossmoor/options.h"
#include "engine/client.h"
#include "engine/config_file.h"
#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/script_string.h"
#include "engine/text.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

using namespace AngelScript;

namespace {

constexpr const char* kFunc = "DAClient::SScriptFunc::Global_SetUserConfig";

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// Why a pair may not go into the file, or null. Each refusal stops a script from writing a line
// the reader would take for something else: a line break starts a line of the script's own, an
// "=" in the key makes the key's first part the key read, a "[" begins a section that hides
// every later key. The data folder's place is the player's to set, not the scripts'.
const char* PairRefusal(std::string_view key, std::string_view value)
{
    if (HasControlCharacter(key) || HasControlCharacter(value))
        return "a line break or another control character";
    if (key.empty() || key.front() == ' ')
        return "a key that is empty or starts with a blank";
    if (key.find('=') != std::string_view::npos || key.front() == '[')
        return "a key with \"=\" or starting with \"[\"";
    // The reader skips blanks after a key: "DavuzadDataPath " is read as the same key.
    std::string_view readKey = key.substr(0, key.find_last_not_of(' ') + 1);
    if (EqualsNoCase(readKey, "DavuzadDataPath"))
        return "the data folder's place, which scripts may not set";
    return nullptr;
}

// The key for the log line, control characters shown as '?'.
std::string Printable(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }, '?');
    return text;
}

// The file to write, relative to the game folder: `name` itself, or the file that a symbolic
// link of that name leads to, so that the link stays a link. False when that file lies outside
// the game folder.
bool FindWriteTarget(const std::string& name, std::string& target)
{
    std::error_code error;
    const std::filesystem::path path = ToFsPath(name);
    if (!std::filesystem::is_symlink(path, error)) {
        target = name;
        return true;
    }
    const std::filesystem::path linked = std::filesystem::weakly_canonical(path, error);
    const std::filesystem::path folder =
        std::filesystem::canonical(std::filesystem::current_path(error), error);
    const std::filesystem::path inside = linked.lexically_relative(folder);
    if (error || inside.empty() || *inside.begin() == "..")
        return false;
    target = inside.generic_u8string();
    return true;
}

}  // namespace

void DAClient::SScriptFunc::Global_SetUserConfig(CScriptArray& keyValues)
{
    FileManager file;
    bool scriptsGaveUiScale = false;
    asUINT count = keyValues.GetSize();
    for (asUINT i = 0; count >= 2 && i < count - 1; i += 2) {
        const std::string& key = static_cast<const ScriptString*>(keyValues.At(i))->Text();
        std::string value = static_cast<const ScriptString*>(keyValues.At(i + 1))->Text();
        if (const char* refusal = PairRefusal(key, value)) {
            WriteLogF(kFunc, " - Pair<%u> key<%s> not written: %s.\n", i / 2 + 1,
                      Printable(key).c_str(), refusal);
            continue;
        }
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
    std::string target;
    if (!FindWriteTarget(name, target)) {
        WriteLogF(kFunc, " - File<%s> leads outside the game folder, not written.\n", name);
        return;
    }
    // Written beside the file and moved over it, so that a write failing midway cannot leave
    // the player's settings cut short. A leftover temporary goes first: were it a link, the
    // write would follow it.
    const std::string temporary = target + ".tmp";
    const std::filesystem::path temporaryPath = ToFsPath(GetDataPath(PT_ROOT) + temporary);
    const std::filesystem::path targetPath = ToFsPath(GetDataPath(PT_ROOT) + target);
    std::error_code error;
    std::filesystem::remove(temporaryPath, error);
    if (!file.SaveOutBufToFile(temporary, PT_ROOT)) {
        std::filesystem::remove(temporaryPath, error);
        return;
    }
    // The new file keeps who may read the old one (it may hold a proxy password).
    const std::filesystem::file_status old = std::filesystem::status(targetPath, error);
    if (!error && std::filesystem::exists(old))
        std::filesystem::permissions(temporaryPath, old.permissions(), error);
    std::filesystem::rename(temporaryPath, targetPath, error);
    if (error)
        std::filesystem::remove(temporaryPath, error);
}
