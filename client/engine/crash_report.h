// The engine's crash-report writer: when the process faults, a report goes into the game
// folder and the player is told where it went, or that it could not be written.
//
// Glossary
//   InstallCrashReportWriter(log)  from now on a fault writes the report; `log` is the log
//                                  file's engine path, whose last lines the report carries.
//                                  The game folder is the current folder at this call.
//   crash report                   "CrashReport_<yyyymmdd>_<hhmmss>.txt" (UTC): the time, the
//                                  exception code and address (the signal off Windows), the
//                                  client version and the log's last 20 lines
//   LastLogLines                   the last `lines` lines of a tail read from the log; a tail
//                                  that does not start at the file's start loses its first,
//                                  partial, line. Allocates nothing.
//   the player is told             through ShowUserMessage, in the crash notice's language; the
//                                  same text ends the log
#pragma once

#include <string>
#include <string_view>

void InstallCrashReportWriter(const std::string& logFile);
std::string_view LastLogLines(std::string_view tail, int lines, bool fromFileStart);
