#include "log.h"

#include "handles.h"
#include "text.h"

std::wstring logPath;
CRITICAL_SECTION logLock;

namespace {

constexpr ULONGLONG kLogLimit = 1048576;

// A static object so the lock exists before any code of the program runs, and goes at exit.
struct LogLockLifetime {
    LogLockLifetime() { InitializeCriticalSection(&logLock); }
    ~LogLockLifetime() { DeleteCriticalSection(&logLock); }
} logLockLifetime;

}  // namespace

void OpenLog(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        if (data.nFileSizeHigh != 0 || data.nFileSizeLow > kLogLimit) DeleteFileW(path.c_str());
    }
    logPath = path;
}

void LogLine(const std::wstring& text) {
    // The time is taken before waiting for the lock, so it says when the event happened.
    std::string line = WideToUtf8(FormatLocalTime(L"%04u-%02u-%02u %02u:%02u:%02u  ") + text);
    line += "\r\n";

    EnterCriticalSection(&logLock);
    if (!logPath.empty()) {
        // Append-only access makes every write land at the current end of the file.
        ScopedHandle file(CreateFileW(logPath.c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Valid()) {
            DWORD written = 0;
            WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        }
    }
    LeaveCriticalSection(&logLock);
}
