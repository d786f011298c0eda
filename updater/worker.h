#pragma once
// The worker thread that runs one update and reports to the window only by posting messages.
//   ProgressMessage   one progress report, posted by the worker, freed by the window thread
//   ProgressThrottle  what the worker remembers of its last posted report during one run
//
// The worker never touches a control: it only posts WM_APP_PROGRESS and WM_APP_FINISHED to
// mainWindow (window.h), whose thread owns every payload once a post succeeded.
#include <windows.h>

#include <cstdint>
#include <string>

// lParam: a heap ProgressMessage, wParam 0.
constexpr UINT WM_APP_PROGRESS = WM_APP + 1;
// wParam: a FinishedStatus; lParam: a heap std::wstring.
constexpr UINT WM_APP_FINISHED = WM_APP + 2;

// The outcome of a run as the window shows it.
enum class FinishedStatus : WPARAM { Failed = 0, Finished = 1, ReplacedItself = 2 };

struct ProgressMessage {
    std::wstring text;
    int32_t permille = 0;
};

// Owned by the worker thread for one run; starts empty.
struct ProgressThrottle {
    std::wstring lastKey;
    uint64_t lastPostTime = 0;
};

// The running worker; null when none runs. The entry ends with ExitProcess(0) when it is
// still set after the message loop, instead of waiting for a download to finish.
extern HANDLE workerThread;
// One of the three values below, read and written only with interlocked calls.
extern LONG installStarted;
constexpr LONG notInstalling = 0;
// From just before a run replaces its first file until the window has its outcome.
constexpr LONG installing = 1;
// A close has been allowed: the process is ending, so no run may start replacing.
constexpr LONG windowClosing = 2;

// True from just before a run replaces its first file until the window has its outcome, or once
// a close has been allowed.
bool InstallIsStarted();

// The text before the first "  (", or the whole text.
std::wstring ProgressKey(const std::wstring& text);
// Decides whether a report with this text may be posted at time now, and remembers it if so.
bool TakeProgressSlot(ProgressThrottle& throttle, const std::wstring& text, uint64_t now);

unsigned __stdcall WorkerThread(void* checkAll);
// The worker's progress callback.
void PostProgress(ProgressThrottle& throttle, const std::wstring& text, double fraction);
// PostMessageW, or a stand-in for it in tests.
using PostFunction = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
// Posts WM_APP_FINISHED with the status and the text. A full queue refuses posts (a release of
// many files posts one progress text each), yet without its outcome the window never joins the
// worker and, once installing started, refuses every close: so a refused post is retried every
// 50 ms while the window exists. True when the window has the text; otherwise it is freed.
bool PostOutcome(HWND window, FinishedStatus status, std::wstring text,
                 PostFunction post = PostMessageW);
// The worker's install-start callback.
void MarkInstallStarted();
