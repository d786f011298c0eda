#pragma once
// The updater's entry facts and its quiet mode.
//   commandLineOptions  every argument after the program name; exact, case-sensitive matches
//   updaterPath         the running updater program
//   gameFolder          the folder that holds it: the updater always works where it was started
// They are written on the main thread before any worker exists, then only read.
#include <set>
#include <string>

#include "update_run.h"

extern std::set<std::wstring> commandLineOptions;
extern std::wstring updaterPath;
extern std::wstring gameFolder;

// The version the log names at start; the version resource says 2.0.0.0.
inline constexpr unsigned updaterVersion = 2;

void ParseCommandLine();
bool HasOption(const std::wstring& option);
bool GameIsPresent();
// A game folder, a folder the updater worked in before, or one holding only its own files.
bool FolderLooksRight();
// A job on the game folder whose callbacks do nothing.
UpdateJob MakeJob(bool checkAll);
// How a quiet run ended; the process reports it as its exit code.
enum class QuietOutcome {
    Done,            // up to date, updated, or the new updater started
    Failed,          // an error ended the run, or the new updater couldn't be started
    NotAGameFolder,  // nothing was changed
};
// The exit code of each outcome: 0, 1 and 2.
int ExitCode(QuietOutcome outcome);
// One run on the calling thread.
QuietOutcome RunQuietly();
// Starts the program in the game folder without waiting for it. arguments, when not empty,
// begin with a blank. On false, GetLastError tells why.
bool StartProgram(const std::wstring& program, const std::wstring& arguments);
// Starts the updater at its own path again after it replaced itself.
bool RestartUpdater(bool checkAll);
// The question before installing into a folder without the game: true for Yes.
bool AskToInstall();
