#pragma once
// One update run: bringing the game folder up to the release the update server publishes.
//   UpdateJob         the input of one run: folder, updater path, flags and callbacks
//   UpdateRun         the context of one run: job, work folder, state and server connection
//   RunOutcome        what a run that ended without an Error did
//   DownloadProgress  the byte counts of one file's download (download.h)
// The run's steps live in the files named after them: work_folder, self_update, download,
// install; this file's .cpp holds the order of the steps and the rule semantics.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "release_list.h"
#include "state.h"
#include "transfer.h"

struct UpdateJob {
    std::wstring folder;
    std::wstring updaterPath;
    bool restarted = false;
    bool checkAll = false;
    // Both are always set; they run on the run's thread.
    std::function<void(const std::wstring& text, double fraction)> onProgress;
    std::function<void()> onInstallStart;
};

enum class RunOutcome {
    UpToDate,        // nothing needed installing
    Installed,       // something was installed or a program's date refreshed
    ReplacedItself,  // the updater replaced its own file and must be started again
};

struct DownloadProgress;

class UpdateRun {
public:
    // Loads the state and connects; raises the connection's Error or DownloadError.
    UpdateRun(UpdateJob& job, std::wstring workFolder);
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    RunOutcome Run();
    bool NeedsInstall(const FileRule& rule);

    // Work folder (work_folder.cpp)
    std::wstring PartPath(const FileRule& rule) const;
    std::wstring LocalPath(const FileRule& rule) const;
    void DeletePartFiles();

    // Self-update (self_update.cpp): true when the running updater has been replaced.
    bool UpdateSelf(const Release& release);

    // Downloading (download.cpp): afterwards every rule's partial file is complete and verified.
    void DownloadAll(const std::vector<FileRule>& rules);
    void CheckDiskSpace(const std::vector<FileRule>& rules);
    void DownloadWithRetries(const FileRule& rule, const std::function<void(uint64_t)>& onBytes);
    void ReportDownloadProgress(DownloadProgress& progress, uint64_t byteCount);

    // Installing (install.cpp)
    void CheckNothingInUse(const std::vector<FileRule>& rules);
    void InstallAll(const std::vector<FileRule>& rules);
    bool RefreshManifestDates(const Release& release);

    UpdateJob& job;
    std::wstring workFolder;
    UpdateState state;
    ServerConnection connection;
};

// Makes the work folder, takes the lock and runs; logs "Stopped: " + message for an Error
// and raises it again. Other exceptions pass through unlogged.
RunOutcome RunUpdate(UpdateJob& job);

// The file name of the state file and the log, inside the game folder.
inline constexpr wchar_t stateFileName[] = L"DrossmoorUpdater.state";
inline constexpr wchar_t logFileName[] = L"DrossmoorUpdater.log";
