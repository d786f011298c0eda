/*
 * Swaps the updater's program file for the one in the release. UpdateSelf looks for a rule that
 * names the running program with a different digest, downloads that file, then renames the old
 * program and moves the new one in. True means the file on disk is new while the old code still
 * runs, so the caller has to restart; false means nothing was replaced.
 */
#include "self_update.h"

#include <windows.h>

#include "download.h"
#include "errors.h"
#include "files.h"
#include "install.h"
#include "log.h"
#include "signature.h"
#include "text.h"
#include "update_run.h"

void RemoveOldUpdater(const std::wstring& updaterPath) {
    std::wstring oldPath = updaterPath + L".old";
    // Ten attempts with nine pauses of 300 ms give up after about 2.7 seconds.
    for (int attempt = 1; attempt <= 10; ++attempt) {
        if (attempt > 1) Sleep(300);
        if (!FileExists(oldPath)) return;
        if (DeleteFileW(oldPath.c_str())) return;
    }
}

bool UpdateRun::UpdateSelf(const Release& release) {
    const FileRule* newUpdater = nullptr;
    for (const FileRule& rule : release.rules) {
        if (!SameIgnoringAsciiCase(LocalPath(rule), job.updaterPath)) continue;
        if (HashFileQuietly(job.updaterPath) != rule.sha256) {
            newUpdater = &rule;
            break;
        }
    }
    if (!newUpdater) return false;
    // A second replacement would only restart into the same refusal, over and over.
    if (job.restarted) {
        throw Error(L"The Updater couldn't replace itself. Download it again from the "
                    L"Drossmoor site.");
    }
    LogLine(L"Updating the Updater");
    // Downloading comes first, so a failed download leaves the installed program untouched.
    DownloadAll({*newUpdater});
    job.onInstallStart();

    std::wstring oldPath = job.updaterPath + L".old";
    // Windows lets the file of a running program be renamed but not overwritten, hence the detour
    // through the old name.
    if (!MoveFileExW(job.updaterPath.c_str(), oldPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        throw WindowsError(GetLastError(), L"The Updater can't replace itself");
    }
    try {
        MoveIntoPlace(PartPath(*newUpdater), job.updaterPath);
    } catch (...) {
        // Without this the folder would be left with no updater at its usual name.
        MoveFileExW(oldPath.c_str(), job.updaterPath.c_str(), 0);
        throw;
    }
    return true;
}
