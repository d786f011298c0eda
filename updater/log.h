#pragma once
// The updater's log file: one time-stamped UTF-8 line per event, appended and never trimmed
// during a run.
#include <windows.h>

#include <string>

// Set once by OpenLog; empty means nothing is logged yet.
extern std::wstring logPath;
// Serialises the open, write and close of each line inside the process.
extern CRITICAL_SECTION logLock;

// Deletes a log larger than 1 MiB, then remembers the path. Never fails.
void OpenLog(const std::wstring& path);
// Appends the local time, two blanks, the text and CR LF. A line that can't be written is lost
// silently. Callable from any thread.
void LogLine(const std::wstring& text);
