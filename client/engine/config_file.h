// The engine's configuration reader.
//
// Glossary
//   ConfigFile::LoadClientConfig()  (re)loads the text: the user file (GetConfigFileName), then
//                                   "data\\default.cfg", both relative to the working folder
//   GetInt(key, def)                "true"/"false" in any case give 1/0, else a decimal integer
//                                   (sign and digits, 0 when none); def when the key is absent
//   GetStr(key, def)                the value without trailing blanks; def when absent
//   ClientConfig()                  the client's one reader
//   GetConfigFileName()             the program's file name with extension "cfg" when that file
//                                   exists beside the program, else "DAvuzad.cfg"
// Keys are searched from the start of the text, so the user file wins; only lines above the
// first section header (a line beginning with "[") count. A line reads: key, blanks, "=",
// blanks, value; the value ends at the line end, "#" or ";". A key matches the whole key of a
// line with the letters A to Z in either case.
#pragma once

#include <string>
#include <string_view>

class ConfigFile {
public:
    void LoadClientConfig();
    void SetText(std::string text) { content = std::move(text); }
    bool IsKey(std::string_view key) const;
    int GetInt(std::string_view key, int def) const;
    std::string GetStr(std::string_view key, std::string_view def) const;

private:
    bool FindValue(std::string_view key, std::string_view& value) const;
    std::string content;
};

ConfigFile& ClientConfig();
std::string GetConfigFileName();
