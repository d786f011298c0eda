/*
 * Builds and checks path strings as text; only FreeSaveName looks at the disk. GetDataPath gives a
 * base and GetPathTypeFolder the part beneath it, each ending in a backslash unless empty, so the
 * pieces join by plain appending. Host conversion comes last, through ToHostPath or ToFsPath,
 * because NormalizePath would turn the separators back into backslashes.
 */
#include "engine/paths.h"

#include "engine/game_options.h"

#include <cstdio>
#include <ctime>
#include <vector>

const char* GetPathTypeFolder(int pathType)
{
    switch (pathType) {
    case PT_ROOT: return "";
    case PT_DATA: return "";
    case PT_ART_CRITTERS: return "art\\critters\\";
    case PT_ART_INTRFACE: return "art\\intrface\\";
    case PT_ART_MISC: return "art\\misc\\";
    case PT_ART_TILES: return "art\\tiles\\";
    case PT_SERVER_SCRIPTS: return "scripts\\";
    case PT_FONTS: return "fonts\\";
    case PT_CACHE: return "cache\\";
    case PT_MAPS: return "maps\\";
    case PT_SCRIPTS: return "scripts\\";
    default: return "";
    }
}

std::string GetDataPath(int pathType)
{
    if (pathType == PT_ROOT)
        return ".\\";
    return GameOpt.DaDataPath + "\\";
}

std::string NormalizePath(std::string_view path)
{
    auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    std::vector<std::string_view> kept;
    size_t begin = 0;
    while (begin <= path.size()) {
        size_t end = begin;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        std::string_view part = path.substr(begin, end - begin);
        // A ".." folds only into a real folder: "a\..\..\b" becomes "..\b", and "C:\.." keeps its
        // drive. Empty parts are never kept, so the inner back() always has a character to read.
        bool folderBefore = !kept.empty() && kept.back() != ".." && kept.back().back() != ':';
        if (part.empty() || part == ".") {
            // dropped
        } else if (part == ".." && folderBefore) {
            kept.pop_back();
        } else {
            kept.push_back(part);
        }
        begin = end + 1;
    }

    std::string result;
    if (!path.empty() && isSeparator(path.front()))
        result += '\\';
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i)
            result += '\\';
        result += kept[i];
    }
    // The trailing separator needs a surviving part: "a/" gives "a\", while "/" already got its
    // one backslash above and "a\..\" gives an empty string.
    if (!kept.empty() && isSeparator(path.back()))
        result += '\\';
    return result;
}

std::string ToHostPath(std::string_view enginePath)
{
    std::string host(enginePath);
#if !defined(_WIN32)
    for (char& c : host)
        if (c == '\\')
            c = '/';
#endif
    return host;
}

bool IsPlainRelativeName(std::string_view name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.' || c == '#' || c == '/' || c == '\\';
        if (!ok)
            return false;
    }
    size_t begin = 0;
    while (begin <= name.size()) {
        size_t end = name.find_first_of("/\\", begin);
        if (end == std::string_view::npos)
            end = name.size();
        // Whole parts are compared, so "a..b" passes and "a/../b" is refused.
        if (name.substr(begin, end - begin) == "..")
            return false;
        begin = end + 1;
    }
    return true;
}

std::filesystem::path ToFsPath(std::string_view enginePath)
{
    return std::filesystem::u8path(ToHostPath(enginePath));
}

std::string FreeSaveName(const char* prefix, const char* extension)
{
    std::time_t now = std::time(nullptr);
    std::tm local = *std::localtime(&now);
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(stamp, sizeof(stamp), "%s_%04d-%02d-%02d_%02d-%02d-%02d", prefix,
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    std::string name = std::string(stamp) + extension;
    std::error_code error;
    // The first candidate carries no counter; if it exists, "_2" is tried, then "_3". With the
    // error argument, a failed lookup returns false instead of throwing, which ends the loop.
    for (int n = 2; std::filesystem::exists(name, error); ++n)
        name = std::string(stamp) + "_" + std::to_string(n) + extension;
    return name;
}
