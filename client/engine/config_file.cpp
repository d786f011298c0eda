/*
 * Keeps the user's settings and the defaults as one text and scans it anew for each lookup, with
 * no parsed table in between. FindValue returns the first match as a view into content; GetInt and
 * GetStr convert it before they return, so no view survives a reload.
 */
#include "engine/config_file.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "platform/platform.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadWholeFile(const std::string& enginePath)
{
    // Binary mode can leave a "\r" before each newline, which FindValue cuts off. A file that
    // cannot be opened counts as an empty one.
    std::ifstream in(ToFsPath(enginePath), std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimTrailingBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

void ConfigFile::LoadClientConfig()
{
    content = ReadWholeFile(GetConfigFileName());
    // Without this newline the user's last line and the first default line would run together, and
    // that default would be lost.
    if (!content.empty() && content.back() != '\n')
        content += '\n';
    content += ReadWholeFile("data\\default.cfg");
}

bool ConfigFile::FindValue(std::string_view key, std::string_view& value) const
{
    std::string_view text = content;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.front() == '[')
            return false;
        // Scripts save keys in their own spelling ("screenwidth"); the next start must read them.
        if (key.empty() || !EqualsNoCase(line.substr(0, key.size()), key))
            continue;
        size_t i = key.size();
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        // Rejects longer keys that merely begin with this one: for "Screen", the line
        // "ScreenWidth=800" has "W" where "=" must stand.
        if (i >= line.size() || line[i] != '=')
            continue;
        ++i;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        // "Port = 40 # x" yields "40 " with its blank, which the callers trim.
        size_t stop = line.find_first_of("#;\r", i);
        value = line.substr(i, stop == std::string_view::npos ? std::string_view::npos : stop - i);
        return true;
    }
    return false;
}

bool ConfigFile::IsKey(std::string_view key) const
{
    std::string_view value;
    return FindValue(key, value);
}

int ConfigFile::GetInt(std::string_view key, int def) const
{
    std::string_view value;
    if (!FindValue(key, value))
        return def;
    // Trimming comes first, since "true " would not compare equal to "true".
    value = TrimTrailingBlanks(value);
    if (EqualsNoCase(value, "true"))
        return 1;
    if (EqualsNoCase(value, "false"))
        return 0;
    return ReadDecimal(value);
}

std::string ConfigFile::GetStr(std::string_view key, std::string_view def) const
{
    std::string_view value;
    if (!FindValue(key, value))
        return std::string(def);
    return std::string(TrimTrailingBlanks(value));
}

ConfigFile& ClientConfig()
{
    static ConfigFile config;
    return config;
}

std::string GetConfigFileName()
{
    std::filesystem::path program = std::filesystem::u8path(Platform::ProgramFilePath());
    if (!program.empty()) {
        std::filesystem::path beside = program;
        beside.replace_extension("cfg");
        // With the error_code form a failed check counts as no file and does not throw.
        std::error_code error;
        if (std::filesystem::is_regular_file(beside, error))
            return beside.filename().u8string();
    }
    return "DAvuzad.cfg";
}
