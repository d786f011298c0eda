// The engine's log: one line per call, to the log file and optionally to the debugger output.
//
// Glossary
//   WriteLog(fmt, ...)         plain line, printf-style ("Graphics: %s.\n")
//   WriteLogF(func, fmt, ...)  function-tagged line: the function's name, then the text, which by
//                              convention begins " - " with values in angle brackets
//                              (WriteLogF("SpriteManager::Flush", " - ..., error<0x%08X>.\n", e))
//   LogToFile(path)            opens (truncates) the log file; engine path, backslashes
//   LogFinish()                closes the file; later lines no longer reach a file
//   LogToDebugOutput(on)       also send lines to the debugger output (stderr off Windows)
//   LogWithTime(on)            prefix each line with the time elapsed since the log started
//   LogWithThread(on)          prefix each line with the writing thread's name (or id)
//   LogSetThreadName(name)     names the calling thread for the thread prefix
// Every call takes the log's own lock, so any thread may write.
#pragma once

#include <string>

void WriteLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void WriteLogF(const char* func, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

bool LogToFile(const std::string& path);
void LogFinish();
bool LogFileOpen();
void LogToDebugOutput(bool enable);
void LogWithTime(bool enable);
void LogWithThread(bool enable);
void LogSetThreadName(const std::string& name);
