// Engine paths and path types.
//
// Glossary
//   engine path        a path as the engine writes it: backslash-separated, relative to the
//                      working folder unless it says otherwise
//   path type          a number that selects a folder under a data path (PT_ROOT = the working
//                      folder itself); GetPathTypeFolder gives the folder, "" for unknown types
//   GetDataPath        the folder a path type's files live under: ".\\" for PT_ROOT, else
//                      `GameOpt.DaDataPath` + "\\"
//   NormalizePath      slashes become backslashes, "." parts go, "folder\\.." folds away
//   ToHostPath         an engine path in the host's separators; use only where the OS is called
//   IsPlainRelativeName  a name from a game file that may be looked up as a file: letters,
//                      digits and _-.#/\\ only, not starting with a separator, no ".." part
//   ToFsPath           ToHostPath as a std::filesystem::path, read as UTF-8 (a narrow path
//                      would be read in Windows' ANSI code page); back with u8string()
//   FreeSaveName       a file name in the working folder that no earlier save has taken: the
//                      prefix, the local date and time, a counter when several saves fall
//                      into one second, and the extension
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

constexpr int PT_ROOT = 0;
constexpr int PT_DATA = 1;  // the data folder itself
constexpr int PT_ART_CRITTERS = 3;
constexpr int PT_ART_INTRFACE = 4;
constexpr int PT_ART_MISC = 6;
constexpr int PT_ART_TILES = 7;
constexpr int PT_SERVER_SCRIPTS = 18;
constexpr int PT_FONTS = 22;
constexpr int PT_MAPS = 30;
constexpr int PT_CACHE = 23;
constexpr int PT_SCRIPTS = 37;
constexpr int PATH_TYPE_COUNT = 50;

const char* GetPathTypeFolder(int pathType);
std::string GetDataPath(int pathType);
std::string NormalizePath(std::string_view path);
std::string ToHostPath(std::string_view enginePath);
bool IsPlainRelativeName(std::string_view name);
std::filesystem::path ToFsPath(std::string_view enginePath);
std::string FreeSaveName(const char* prefix, const char* extension);
