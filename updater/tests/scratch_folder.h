/*
 * Gives a test an empty folder of its own and a helper to put files in it. The constructor creates
 * the folder, operator/ builds paths inside it, and the destructor deletes the whole tree, so
 * handles to anything inside should be closed before the object goes out of scope.
 */
#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in it.
#include <windows.h>

#include <string>

#include "files.h"
#include "handles.h"
#include "text.h"

class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        static LONG counter = 0;
        // The process id separates test programs running at once, and the counter separates
        // folders made by one process within the same tick.
        path_ = JoinPath(temp, L"updater-test-" + FormatNumber(GetCurrentProcessId()) + L"-" +
                                   FormatNumber(GetTickCount()) + L"-" +
                                   FormatNumber(InterlockedIncrement(&counter)));
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { Remove(path_); }
    // A copy would delete the same folder a second time, or while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return JoinPath(path_, name); }

private:
    // Works depth first, because RemoveDirectoryW takes only empty folders.
    static void Remove(const std::wstring& path) {
        // Tests leave read-only files and folders behind on purpose.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DeleteFileW(path.c_str());
            return;
        }
        WIN32_FIND_DATAW found;
        ScopedFindHandle search(FindFirstFileW(JoinPath(path, L"*").c_str(), &found));
        if (search.Valid()) {
            do {
                std::wstring name = found.cFileName;
                // Following these two entries would lead back into this folder and up into its
                // parent.
                if (name != L"." && name != L"..") Remove(JoinPath(path, name));
            } while (FindNextFileW(search.Get(), &found));
        }
        // Closed before the removal, since an open search keeps the folder in use.
        search.Reset();
        RemoveDirectoryW(path.c_str());
    }

    std::wstring path_;
};

// Writes bytes to a file, replacing it; for setting up fixtures only.
inline void WriteTestFile(const std::wstring& path, const std::string& bytes) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file.Valid()) WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}
