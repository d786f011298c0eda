#pragma once
// Paths and files: every read, write, move and stat of the updater goes through these.
//   FileInfo  what StatFile found at a path
// Failures that the caller can't go on from are raised as Error (errors.h).
#include <windows.h>

#include <cstdint>
#include <string>

#include "errors.h"

struct FileInfo {
    bool isFolder = false;
    uint64_t size = 0;
    uint64_t lastWrite = 0;
};

// Paths: only the backslash separates.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
std::wstring ParentFolder(const std::wstring& path);
std::wstring FileNamePart(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool MakeFolders(const std::wstring& path);

// Files
bool StatFile(const std::wstring& path, FileInfo& info);
FileInfo StatExistingFile(const std::wstring& path);
void DeleteFileIfPresent(const std::wstring& path);
void TouchFile(const std::wstring& path);
void SaveFileSafely(const std::wstring& path, const std::string& bytes);
// CopyFileW, then the copy flushed to the disk, so a write-through move of it or over its source
// can't leave a name holding data that never got there. On false, GetLastError tells why.
bool CopyFileFlushed(const std::wstring& source, const std::wstring& target, bool failIfExists);
std::string ReadWholeFile(const std::wstring& path);
