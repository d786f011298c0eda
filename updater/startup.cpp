/*
 * Works out where the updater runs and with which options, and carries out the run without a
 * window. ParseCommandLine has to come first, because the folder checks, MakeJob and StartProgram
 * all read the globals it fills. RunQuietly checks the folder, runs one job and turns its result
 * or exception into a QuietOutcome, which ExitCode translates for the process. After a
 * self-replacement, RestartUpdater hands the remaining work to a new process with matching
 * options.
 */
#include "startup.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <vector>

#include "errors.h"
#include "files.h"
#include "handles.h"
#include "log.h"
#include "text.h"

std::set<std::wstring> commandLineOptions;
std::wstring updaterPath;
std::wstring gameFolder;

void ParseCommandLine() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments) {
        // Index 0 is the program name. Repeated options collapse into one in the set.
        for (int i = 1; i < count; ++i) commandLineOptions.insert(arguments[i]);
    }
    LocalFree(arguments);

    // Windows paths reach at most about 32767 characters, so this has room for long paths that
    // MAX_PATH would cut off.
    std::vector<wchar_t> buffer(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    updaterPath.assign(buffer.data(), length);
    // Started through a short (8.3) name, the path would never equal the release's path of
    // this file, and the self-update would not know the running updater.
    DWORD longLength = GetLongPathNameW(updaterPath.c_str(), buffer.data(), DWORD(buffer.size()));
    // Zero means the call failed, and a value not below the buffer size means the result didn't
    // fit. In both cases the path found first is kept.
    if (longLength > 0 && longLength < buffer.size()) updaterPath.assign(buffer.data(), longLength);
    gameFolder = ParentFolder(updaterPath);
}

bool HasOption(const std::wstring& option) { return commandLineOptions.count(option) > 0; }

bool GameIsPresent() { return FileExists(JoinPath(gameFolder, L"Drossmoor.exe")); }

// Without the game or the work folder, the directory is listed and the first entry that isn't the
// updater's own decides against it. A folder holding just the updater therefore passes, and one
// with a stray document doesn't.
bool FolderLooksRight() {
    if (GameIsPresent()) return true;
    if (FileExists(JoinPath(gameFolder, L".drossmoor-update"))) return true;

    WIN32_FIND_DATAW found;
    ScopedFindHandle search(FindFirstFileW(JoinPath(gameFolder, L"*").c_str(), &found));
    if (!search.Valid()) return false;
    const std::wstring ownName = FileNamePart(updaterPath);
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (StartsWith(name, L"DrossmoorUpdater.")) continue;
        // Covers an updater that was renamed, for example to "Setup.exe", which the prefix above
        // would miss.
        if (SameIgnoringAsciiCase(name, ownName)) continue;
        return false;
    } while (FindNextFileW(search.Get(), &found));
    // The listing must have ended because nothing was left. If it broke off for another reason,
    // unseen entries may exist, so the answer is no.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

UpdateJob MakeJob(bool checkAll) {
    UpdateJob job;
    job.folder = gameFolder;
    job.updaterPath = updaterPath;
    // Tells UpdateSelf that a replacement has already happened, so that it raises an Error instead
    // of starting a loop of restarts.
    job.restarted = HasOption(L"--restarted");
    job.checkAll = checkAll;
    // The empty callbacks let the run call them without checking first; a caller with something to
    // show can replace them.
    job.onProgress = [](const std::wstring&, double) {};
    job.onInstallStart = [] {};
    return job;
}

int ExitCode(QuietOutcome outcome) {
    switch (outcome) {
        case QuietOutcome::Done: return 0;
        case QuietOutcome::Failed: return 1;
        case QuietOutcome::NotAGameFolder: return 2;
    }
    return 1;
}

QuietOutcome RunQuietly() {
    if (!HasOption(L"--install") && !FolderLooksRight()) {
        LogLine(L"Stopped: the game isn't in this folder");
        return QuietOutcome::NotAGameFolder;
    }
    bool checkAll = HasOption(L"--check-all");
    try {
        UpdateJob job = MakeJob(checkAll);
        if (RunUpdate(job) == RunOutcome::ReplacedItself) {
            // Done means here that the new process was started. Its own result isn't waited for
            // and doesn't reach this exit code.
            return RestartUpdater(checkAll) ? QuietOutcome::Done : QuietOutcome::Failed;
        }
        LogLine(L"Finished");
        return QuietOutcome::Done;
    } catch (const Error&) {
        return QuietOutcome::Failed;  // the run has logged "Stopped: " + its message
    } catch (const std::exception&) {
        LogLine(L"Stopped: unexpected error");
        return QuietOutcome::Failed;
    }
}

bool StartProgram(const std::wstring& program, const std::wstring& arguments) {
    // CreateProcessW may write into the command line, so it gets a buffer of its own.
    std::wstring text = L"\"" + program + L"\"" + arguments;
    std::vector<wchar_t> commandLine(text.begin(), text.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        gameFolder.c_str(), &startup, &process)) {
        return false;
    }
    // Closing the handles doesn't end the new process; it only gives up this process's references
    // to it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Passing on --install keeps the new process from questioning the folder again. checkAll is a
// parameter because the caller's choice counts here, not the command line.
bool RestartUpdater(bool checkAll) {
    std::wstring arguments = L" --restarted";
    if (HasOption(L"--quiet")) arguments += L" --quiet";
    if (HasOption(L"--install")) arguments += L" --install";
    if (checkAll) arguments += L" --check-all";
    return StartProgram(updaterPath, arguments);
}

bool AskToInstall() {
    std::wstring text = L"Drossmoor isn't in this folder:\n\n" + gameFolder +
                        L"\n\nInstall it here? To update a game you already have, choose No "
                        L"and move DrossmoorUpdater.exe to the folder with Drossmoor.exe.";
    int answer = MessageBoxW(nullptr, text.c_str(), L"Drossmoor Updater",
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // Any other result, including the 0 of a message box that couldn't be shown, counts as No. The
    // second button is the default, so pressing Enter doesn't install.
    return answer == IDYES;
}
