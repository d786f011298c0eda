/*
 * Looks after the hidden work folder with its lock file and partial downloads, and maps a rule to
 * its partial file there and its final place in the game folder. MakeWorkFolder has to run before
 * AcquireLock, which creates its file inside that folder.
 */
#include "work_folder.h"

#include <windows.h>

#include "errors.h"
#include "files.h"
#include "handles.h"
#include "text.h"

std::wstring MakeWorkFolder(const UpdateJob& job) {
    std::wstring path = JoinPath(job.folder, workFolderName);
    if (!MakeFolders(path)) {
        throw Error(L"Can't write to the game folder. If it's in Program Files, move it "
                    L"somewhere else, such as C:\\Games.");
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return path;
}

ScopedHandle AcquireLock(const std::wstring& workFolder) {
    std::wstring lockPath = JoinPath(workFolder, L"lock");
    // 21 tries with 20 waits between them: a second updater gives up after about 10 seconds.
    for (int attempt = 1; attempt <= 21; ++attempt) {
        if (attempt > 1) Sleep(500);
        // Share mode 0 makes a second open fail for as long as this handle is open, and that
        // failure is what the loop waits out.
        ScopedHandle lock(CreateFileW(lockPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (lock.Valid()) return lock;
    }
    throw Error(L"Another Updater is already working in this folder.");
}

std::wstring UpdateRun::PartPath(const FileRule& rule) const {
    // Named by content, so a file whose digest changes in a newer release never resumes from the
    // old version's bytes.
    return JoinPath(workFolder, Utf8ToWide(rule.sha256) + L".part");
}

std::wstring UpdateRun::LocalPath(const FileRule& rule) const {
    std::wstring relative = Utf8ToWide(rule.path);
    for (wchar_t& c : relative) {
        if (c == L'/') c = L'\\';
    }
    return JoinPath(job.folder, relative);
}

void UpdateRun::DeletePartFiles() {
    WIN32_FIND_DATAW found;
    ScopedFindHandle search(FindFirstFileW(JoinPath(workFolder, L"*.part").c_str(), &found));
    if (!search.Valid()) return;
    do {
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next entry.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        DeleteFileW(JoinPath(workFolder, found.cFileName).c_str());
    } while (FindNextFileW(search.Get(), &found));
}
