// The OS half of the engine's crash-report writer (engine/crash_report.h): catching the fault
// that ends the process, and the few things still safe to do after one.
//
// Glossary
//   FatalFault        the fault: its code (Windows' exception code, elsewhere the signal number)
//                     and the address of the faulting instruction (0 when the OS does not say)
//   OnFatalFault      calls the handler once, on the faulting thread, when the process faults:
//                     Windows' unhandled-exception filter; elsewhere SIGSEGV, SIGBUS, SIGFPE and
//                     SIGILL, on a stack of their own (a stack overflow still reaches it). The
//                     process ends with the fault when the handler returns. Off Windows the
//                     handler runs inside a signal handler.
//   *Raw functions    safe there: no allocation, no locks (async-signal-safe off Windows);
//                     paths are UTF-8 host paths
//   WriteFileRaw      creates or truncates the file and writes the bytes; false on any failure
//   AppendFileRaw     appends the bytes to an existing file; false on any failure
//   ReadFileTailRaw   the last `size` bytes of a file (fewer when it is shorter); the count read,
//                     0 on failure
//   UtcNowRaw         the calendar time now, UTC
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

struct FatalFault {
    uint32_t code = 0;
    uintptr_t address = 0;
};
void OnFatalFault(void (*handler)(const FatalFault& fault));

bool WriteFileRaw(const char* hostPath, const char* data, size_t size);
bool AppendFileRaw(const char* hostPath, const char* data, size_t size);
size_t ReadFileTailRaw(const char* hostPath, char* out, size_t size);

struct UtcTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
UtcTime UtcNowRaw();

}  // namespace Platform
