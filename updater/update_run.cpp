/*
 * Carries one update from start to end under the work folder's lock. RunUpdate takes the lock,
 * builds an UpdateRun and passes on its outcome. Run fetches and parses the release list, lets the
 * updater replace itself first, then collects the files that NeedsInstall picks. All of those are
 * downloaded before the first is installed. The state saved between the steps carries the release
 * number, cached digests and installed versions to the next run.
 */
#include "update_run.h"

#include "build_settings.h"
#include "download.h"
#include "errors.h"
#include "files.h"
#include "handles.h"
#include "install.h"
#include "log.h"
#include "self_update.h"
#include "signature.h"
#include "text.h"
#include "work_folder.h"

namespace {

constexpr uint32_t largestReleaseList = 1048576;

// The build setting carries a prefix that names what it is; the parser takes the digits alone.
std::string ReleaseKeyDigits() {
    std::string key = DROSSMOOR_RELEASE_KEY;
    const std::string prefix = "DROSSMOOR-UPDATER-KEY:";
    if (StartsWith(key, prefix)) key.erase(0, prefix.size());
    return key;
}

}  // namespace

UpdateRun::UpdateRun(UpdateJob& runJob, std::wstring runWorkFolder)
    : job(runJob),
      workFolder(std::move(runWorkFolder)),
      state(JoinPath(runJob.folder, stateFileName)),
      connection(DROSSMOOR_UPDATE_URL) {}

RunOutcome RunUpdate(UpdateJob& job) {
    try {
        std::wstring workFolder = MakeWorkFolder(job);
        ScopedHandle lock = AcquireLock(workFolder);
        RunOutcome result;
        {
            // The inner block ends the run, with its state and connection, before the lock is
            // released; when Run throws, unwinding keeps the same order.
            UpdateRun run(job, workFolder);
            result = run.Run();
        }
        lock.Reset();
        return result;
    } catch (const Error& error) {
        LogLine(L"Stopped: " + error.message);
        throw;
    }
}

RunOutcome UpdateRun::Run() {
    RemoveOldUpdater(job.updaterPath);
    job.onProgress(L"Checking for updates...", 0.0);

    std::string body = connection.FetchText("release.txt", largestReleaseList);
    Release release = ParseReleaseList(body, ReleaseKeyDigits());
    LogLine(L"Release " + FormatNumber(release.number) + L" has " +
            FormatNumber(release.rules.size()) + L" files");

    // An equal number passes, so the same release can be checked again: with 12 stored, 11 throws
    // while 12 and 13 go on.
    if (release.number < state.number) {
        throw Error(L"The update server has an older release than the one you already have, "
                    L"so nothing was changed.");
    }
    state.number = release.number;
    state.Save();

    if (UpdateSelf(release)) return RunOutcome::ReplacedItself;

    std::vector<FileRule> toDo;
    const size_t count = release.rules.size();
    for (size_t i = 0; i < count; ++i) {
        const FileRule& rule = release.rules[i];
        job.onProgress(L"Checking " + Utf8ToWide(rule.path), double(i) / double(count));
        if (NeedsInstall(rule)) toDo.push_back(rule);
    }
    state.Save();

    if (!toDo.empty()) {
        DownloadAll(toDo);
        // A throw here still comes before onInstallStart, so the window counts the failure as one
        // that replaced nothing.
        CheckNothingInUse(toDo);
        job.onInstallStart();
        InstallAll(toDo);
    }
    bool datesChanged = RefreshManifestDates(release);
    state.Save();
    // Reached only when every step went well: a run that throws earlier leaves its partial files
    // for the next one to resume.
    DeletePartFiles();
    return (!toDo.empty() || datesChanged) ? RunOutcome::Installed : RunOutcome::UpToDate;
}

bool UpdateRun::NeedsInstall(const FileRule& rule) {
    std::wstring localPath = LocalPath(rule);
    const std::string& key = rule.key;
    FileInfo info;
    if (!StatFile(localPath, info)) return true;
    if (info.isFolder) throw Error(L"There's a folder where this file should go: " + localPath);
    if (rule.rule == RuleKind::Once) return false;
    if (rule.rule == RuleKind::Changed) {
        auto found = state.installed.find(key);
        // This version was installed before: what the player made of it since is kept.
        if (found != state.installed.end() && found->second == rule.sha256) return false;
    }
    if (info.size != rule.size) return true;

    std::string digest;
    // With checkAll the digest stays empty, so the file is read again even when its size and date
    // match the cache.
    if (!job.checkAll) digest = state.CachedHash(key, info.size, info.lastWrite);
    if (digest.empty()) {
        digest = HashFileQuietly(localPath);
        state.RememberHash(key, info.size, info.lastWrite, digest);
    }
    if (digest != rule.sha256) return true;
    // The file already matches, so it is recorded as installed; what the player changes later is
    // then kept by the check above.
    if (rule.rule == RuleKind::Changed) state.installed[key] = rule.sha256;
    return false;
}
