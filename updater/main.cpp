// DrossmoorUpdater.exe: brings the game folder it lives in up to the published release.
#include <windows.h>

#include "files.h"
#include "log.h"
#include "startup.h"
#include "text.h"
#include "window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ParseCommandLine();
    OpenLog(JoinPath(gameFolder, logFileName));
    LogLine(L"Started version " + FormatNumber(updaterVersion));
    if (HasOption(L"--quiet")) return ExitCode(RunQuietly());

    if (!HasOption(L"--install") && !FolderLooksRight()) {
        if (!AskToInstall()) return 0;
        // Everything later, a restart after a self-update included, then sees the choice.
        commandLineOptions.insert(L"--install");
    }
    CreateMainWindow();
    ShowWindow(mainWindow, SW_SHOWNORMAL);
    StartUpdate(HasOption(L"--check-all"));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(mainWindow, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Closed during a check or a download: the lock goes with the process, the partial
    // downloads stay for the next run.
    if (workerThread) ExitProcess(0);
    return 0;
}
