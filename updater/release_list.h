#pragma once
// The release list: the signed text through which the server says what the game folder holds.
//   RuleKind  how one file is installed: always, once, or changed
//   FileRule  one rule line: rule, size, digest text, release path as written, and its key
//   Release   the release number and its rules in list order, never empty
#include <cstdint>
#include <string>
#include <vector>

enum class RuleKind { Always = 0, Once = 1, Changed = 2 };

struct FileRule {
    RuleKind rule = RuleKind::Always;
    uint64_t size = 0;
    std::string sha256;
    std::string path;
    // ToLowerAscii of path: how the state file and the duplicate check know the file.
    std::string key;
};

// A rule with its key made from its path.
FileRule MakeFileRule(RuleKind rule, uint64_t size, std::string sha256, std::string path);

struct Release {
    uint64_t number = 0;
    std::vector<FileRule> rules;
};

// Checks the signature before anything else, then the whole text; raises Error on any defect.
// key is the 128 hex digits of the release-signing public key, without its prefix.
Release ParseReleaseList(const std::string& body, const std::string& key);
FileRule ParseRuleLine(const std::string& line);

// A release path is relative, "/"-separated, from a small ASCII set, and cannot name a device
// or the updater's own files at the top of the game folder.
bool IsSafePath(const std::string& path);
bool IsReservedName(const std::string& part);

// 1 to 18 decimal digits, so the value always fits; raises Error otherwise.
uint64_t ParseNumber(const std::string& text);
// Empty pieces are kept, including the one after a trailing separator.
std::vector<std::string> Split(const std::string& text, char separator);
