/*
 * Runs one update on its own thread and hands the results to the window thread as posted messages
 * with heap payloads. WorkerThread builds the job, sets its callbacks and turns the run's outcome
 * or exception into a status and a text. Progress reports are thinned out and may be lost, while
 * the outcome is posted until it is accepted or the window is gone.
 */
#include "worker.h"

#include <exception>
#include <memory>

#include "errors.h"
#include "log.h"
#include "startup.h"
#include "update_run.h"
#include "window.h"

HANDLE workerThread = nullptr;
LONG installStarted = notInstalling;

namespace {

constexpr uint64_t progressInterval = 100;

}  // namespace

bool InstallIsStarted() {
    // Swapping notInstalling for itself changes nothing, which makes this an atomic read.
    return InterlockedCompareExchange(&installStarted, notInstalling, notInstalling) !=
           notInstalling;
}

std::wstring ProgressKey(const std::wstring& text) { return text.substr(0, text.find(L"  (")); }

bool TakeProgressSlot(ProgressThrottle& throttle, const std::wstring& text, uint64_t now) {
    std::wstring key = ProgressKey(text);
    // A new key passes at once; the same key has to wait. After a post at 1000 ms, a report with
    // that key is dropped at 1060 and passes at 1100.
    if (key == throttle.lastKey && now - throttle.lastPostTime < progressInterval) return false;
    throttle.lastKey = std::move(key);
    throttle.lastPostTime = now;
    return true;
}

unsigned __stdcall WorkerThread(void* checkAll) {
    FinishedStatus status = FinishedStatus::Failed;
    std::wstring text;
    try {
        UpdateJob job = MakeJob(checkAll != nullptr);
        ProgressThrottle throttle;
        // The reference to throttle is good for the whole run, since both live until RunUpdate has
        // returned or thrown.
        job.onProgress = [&throttle](const std::wstring& progressText, double fraction) {
            PostProgress(throttle, progressText, fraction);
        };
        job.onInstallStart = MarkInstallStarted;
        switch (RunUpdate(job)) {
            case RunOutcome::UpToDate:
                text = L"The game is up to date.";
                status = FinishedStatus::Finished;
                break;
            case RunOutcome::Installed:
                text = L"The game has been updated.";
                status = FinishedStatus::Finished;
                break;
            case RunOutcome::ReplacedItself: status = FinishedStatus::ReplacedItself; break;
        }
        LogLine(L"Finished");
    } catch (const Error& error) {
        // The run has logged it already.
        status = FinishedStatus::Failed;
        text = error.message;
    } catch (const std::exception&) {
        status = FinishedStatus::Failed;
        text = L"Something unexpected went wrong. Please try again.";
        LogLine(L"Stopped: unexpected error");
    }
    PostOutcome(mainWindow, status, std::move(text));
    return 0;
}

bool PostOutcome(HWND window, FinishedStatus status, std::wstring text, PostFunction post) {
    auto record = std::make_unique<std::wstring>(std::move(text));
    while (!post(window, WM_APP_FINISHED, static_cast<WPARAM>(status),
                 reinterpret_cast<LPARAM>(record.get()))) {
        if (!IsWindow(window)) return false;
        Sleep(50);
    }
    // The window thread owns the text now and may already have freed it, so it must not be touched
    // after the post.
    record.release();
    return true;
}

void PostProgress(ProgressThrottle& throttle, const std::wstring& text, double fraction) {
    if (!TakeProgressSlot(throttle, text, GetTickCount64())) return;
    auto record = std::make_unique<ProgressMessage>();
    record->text = text;
    // Cuts off rather than rounds: 2 of 3 files gives 666.
    record->permille = static_cast<int32_t>(fraction * 1000);
    // A refused post just frees the record; a later report takes its place.
    if (PostMessageW(mainWindow, WM_APP_PROGRESS, 0, reinterpret_cast<LPARAM>(record.get())))
        record.release();
}

void MarkInstallStarted() {
    // A close won the race and the process is about to end: replacing nothing beats half.
    if (InterlockedCompareExchange(&installStarted, installing, notInstalling) == windowClosing) {
        // Never returns, so the run can't reach InstallAll before the process ends.
        Sleep(INFINITE);
    }
}
