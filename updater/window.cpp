/*
 * Builds the updater's fixed-size window and turns its messages into actions. CreateMainWindow
 * makes the controls from one table, and WindowProc sends each message to its handler. The check
 * button starts a worker through StartUpdate; the worker's posted reports come back as messages,
 * and its outcome ends in FinishUpdate, which joins the thread and sets the buttons. workerThread
 * tells whether a run is active, and installStarted, shared with the worker, decides between
 * closing the window and replacing files.
 */
#include "window.h"

#include <commctrl.h>
#include <process.h>

#include <memory>

#include "errors.h"
#include "files.h"
#include "startup.h"

HWND mainWindow = nullptr;
HWND statusText = nullptr;
HWND progressBar = nullptr;
HWND checkButton = nullptr;
HWND playButton = nullptr;
bool lastRunFailed = false;

// The order must match the handles array in CreateMainWindow, which pairs entries by index. A null
// text is filled in there with the warning.
const ControlLayout controlLayouts[5] = {
    {L"STATIC", L"", SS_NOPREFIX, 0, {16, 14, 464, 66}},
    {L"msctls_progress32", L"", 0, 0, {16, 70, 464, 88}},
    {L"STATIC", nullptr, SS_NOPREFIX, 0, {16, 98, 464, 134}},
    {L"BUTTON", L"Check all files", WS_TABSTOP, checkButtonId, {16, 144, 146, 174}},
    {L"BUTTON", L"Play", WS_TABSTOP | BS_DEFPUSHBUTTON, playButtonId, {334, 144, 464, 174}},
};

namespace {

constexpr wchar_t windowClassName[] = L"DrossmoorUpdater";
// No resizing border and no maximize box: the layout is fixed.
constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

bool WorkerIsRunning() { return workerThread != nullptr; }

void SetStatus(const std::wstring& text) { SetWindowTextW(statusText, text.c_str()); }

void SetProgress(int permille) {
    SendMessageW(progressBar, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

void RegisterWindowClass(HINSTANCE module) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    windowClass.lpszClassName = windowClassName;
    RegisterClassW(&windowClass);
}

HFONT CreateMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

HWND CreateControl(const ControlLayout& layout, const std::wstring& text, int dpi, HFONT font,
                   HINSTANCE module) {
    RECT box = ScaleRect(layout.at96, dpi);
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of wParam with WM_COMMAND.
    HWND control =
        CreateWindowExW(0, layout.windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | layout.style,
                        box.left, box.top, box.right - box.left, box.bottom - box.top, mainWindow,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), module, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

LRESULT OnDestroy() {
    PostQuitMessage(0);
    return 0;
}

// Once files are being replaced, closing could leave the folder half updated. The check claims
// the flag, so the worker can't begin replacing between it and the end of the process.
LRESULT OnClose(HWND window) {
    // Only a swap that found notInstalling may close. If the worker has already set installing,
    // the value stays as it is and the user hears a beep.
    if (InterlockedCompareExchange(&installStarted, windowClosing, notInstalling) !=
        notInstalling) {
        MessageBeep(MB_ICONWARNING);
    } else {
        DestroyWindow(window);
    }
    return 0;
}

void StartGame(HWND window) {
    // The window goes only after the game has started, so a failure can still be shown in the
    // status line.
    if (StartProgram(JoinPath(gameFolder, L"Drossmoor.exe"), L"")) {
        DestroyWindow(window);
    } else {
        SetStatus(WindowsError(GetLastError(), L"Can't start the game").message);
    }
}

LRESULT OnCommand(HWND window, WPARAM wParam) {
    // A click queued before the buttons were disabled can still arrive here, and must not start a
    // second run or the game during an update.
    if (WorkerIsRunning()) return 0;
    switch (LOWORD(wParam)) {
        // After a failure the button means "Try again", so this passes false and the run may use
        // cached digests; otherwise it passes true and the files are read again.
        case checkButtonId: StartUpdate(!lastRunFailed); break;
        case playButtonId: StartGame(window); break;
    }
    return 0;
}

LRESULT OnCtlColorStatic(WPARAM wParam) {
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    // This is a system brush, so nobody has to free it. With the transparent text background it
    // makes the static controls blend into the window.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT OnProgress(LPARAM lParam) {
    // Takes over the record the worker released after its post succeeded, and frees it on return.
    std::unique_ptr<ProgressMessage> record(reinterpret_cast<ProgressMessage*>(lParam));
    SetStatus(record->text);
    SetProgress(record->permille);
    return 0;
}

LRESULT OnFinished(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
    FinishUpdate(static_cast<FinishedStatus>(wParam), text ? *text : std::wstring());
    return 0;
}

}  // namespace

RECT ScaleRect(const RECT& at96, int dpi) {
    // MulDiv rounds to the nearest pixel: at 120 dpi the status line's top edge of 14 is 17.5 and
    // becomes 18, and its bottom edge of 66 becomes 83, so it is 65 high.
    return {MulDiv(at96.left, dpi, 96), MulDiv(at96.top, dpi, 96), MulDiv(at96.right, dpi, 96),
            MulDiv(at96.bottom, dpi, 96)};
}

std::wstring WarningText(const std::wstring& folder) {
    if (!FileExists(JoinPath(folder, L"Updater.exe"))) return L"";
    return L"Don't use the old Updater.exe in this folder. It's for another server, so please "
           L"delete it.";
}

void CreateMainWindow() {
    int dpi = ScreenDpi();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    HINSTANCE module = GetModuleHandleW(nullptr);
    RegisterWindowClass(module);

    RECT frame = ScaleRect({0, 0, clientWidthAt96, clientHeightAt96}, dpi);
    // Grows the client rectangle by caption and borders. Its left and top can turn negative, so
    // the window size has to come from differences.
    AdjustWindowRectEx(&frame, windowStyle, FALSE, 0);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // Has to be set before the loop below, because CreateControl uses mainWindow as the parent.
    mainWindow = CreateWindowExW(0, windowClassName, L"Drossmoor Updater", windowStyle, left, top,
                                 width, height, nullptr, nullptr, module, nullptr);

    // Kept for the life of the process: the controls use it until they go.
    HFONT font = CreateMessageFont();
    std::wstring warning = WarningText(gameFolder);
    // The null entry is the warning line: its text is set once at creation, so no handle is kept.
    HWND* handles[] = {&statusText, &progressBar, nullptr, &checkButton, &playButton};
    for (size_t i = 0; i < 5; ++i) {
        const ControlLayout& layout = controlLayouts[i];
        HWND control =
            CreateControl(layout, layout.text ? layout.text : warning, dpi, font, module);
        if (handles[i]) *handles[i] = control;
    }
    // Matches the permille values of the progress messages: a fraction of 0.5 arrives as 500 and
    // fills half the bar.
    SendMessageW(progressBar, PBM_SETRANGE32, 0, 1000);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY: return OnDestroy();
        case WM_CLOSE: return OnClose(window);
        case WM_COMMAND: return OnCommand(window, wParam);
        case WM_CTLCOLORSTATIC: return OnCtlColorStatic(wParam);
        case WM_APP_PROGRESS: return OnProgress(lParam);
        case WM_APP_FINISHED: return OnFinished(wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void StartUpdate(bool checkAll) {
    // The flag travels in the pointer value itself, so there is nothing to free; WorkerThread only
    // tests it for null.
    void* argument = reinterpret_cast<void*>(static_cast<uintptr_t>(checkAll ? 1 : 0));
    workerThread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WorkerThread, argument, 0, nullptr));
    if (!workerThread) {
        SetStatus(L"Windows couldn't start the update. Close some programs, then try again.");
        return;
    }
    // Disabled only once the thread exists, so a failed start leaves the buttons usable. Reports
    // the new worker posts meanwhile wait in the queue until this handler returns, so the reset to
    // 0 comes before them.
    EnableWindow(playButton, FALSE);
    EnableWindow(checkButton, FALSE);
    SetProgress(0);
}

void FinishUpdate(FinishedStatus status, const std::wstring& text) {
    // The worker must be gone, and its lock on the folder released, before a restart or a new run.
    if (workerThread) {
        // Posting the outcome is the last thing the worker does, so this wait is short.
        WaitForSingleObject(workerThread, INFINITE);
        CloseHandle(workerThread);
        workerThread = nullptr;
    }
    lastRunFailed = status == FinishedStatus::Failed;
    // Must be read before the reset below, which would erase the sign that this run had begun
    // replacing files.
    bool installFailedMidway = lastRunFailed && InstallIsStarted();
    // Lets the window close again and the next run claim the flag.
    InterlockedExchange(&installStarted, notInstalling);

    // The worker sends no text with this outcome, so the status line gets its own message if the
    // restart fails.
    if (status == FinishedStatus::ReplacedItself) {
        if (RestartUpdater(false)) {
            DestroyWindow(mainWindow);
        } else {
            SetStatus(L"The Updater was updated. Please start it again.");
        }
        return;
    }

    bool finished = status == FinishedStatus::Finished;
    SetStatus(text);
    SetProgress(finished ? 1000 : 0);
    SetWindowTextW(checkButton, finished ? L"Check all files" : L"Try again");
    EnableWindow(checkButton, TRUE);
    // A failure after files were replaced may have left the folder half updated.
    bool playable = GameIsPresent() && !installFailedMidway;
    // A run that failed while checking or downloading still leaves Play enabled when the game is
    // there.
    EnableWindow(playButton, playable);
    // Comes after the enabling above, since a disabled button can't take the keyboard focus.
    SetFocus(finished && playable ? playButton : checkButton);
}
