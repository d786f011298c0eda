// The unhandled-exception filter and the file calls the crash report is written with.
#include "platform/fatal.h"

#include <windows.h>

namespace Platform {

namespace {

// One handler for the whole process; null means the filter just ends it.
void (*fatalHandler)(const FatalFault&) = nullptr;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers)
{
    // The handler is cleared before it runs, so if the filter is entered again, for instance by a
    // fault in the handler itself, the report is not started a second time.
    if (void (*handler)(const FatalFault&) = fatalHandler) {
        fatalHandler = nullptr;
        FatalFault fault;
        fault.code = pointers->ExceptionRecord->ExceptionCode;
        fault.address = reinterpret_cast<uintptr_t>(pointers->ExceptionRecord->ExceptionAddress);
        handler(fault);
    }
    // The process ends with the exception code as its exit code.
    return EXCEPTION_EXECUTE_HANDLER;
}

// The wide path in a fixed buffer: no allocation after a fault.
struct WidePath {
    explicit WidePath(const char* path)
    {
        // The length -1 makes the conversion include the terminator. A path that needs more than
        // MAX_PATH * 8 units fails and leaves ok false, which the callers check before using text.
        ok = MultiByteToWideChar(CP_UTF8, 0, path, -1, text, MAX_PATH * 8) > 0;
    }
    wchar_t text[MAX_PATH * 8];
    bool ok = false;
};

// Shared by the create and append calls, which differ only in access and disposition. Size 0
// writes nothing but still opens the file, so CREATE_ALWAYS leaves it empty.
bool WriteWith(const char* hostPath, DWORD access, DWORD disposition, const char* data, size_t size)
{
    WidePath path(hostPath);
    if (!path.ok)
        return false;
    // The sharing flags let the open succeed while another handle has the file open for reading or
    // writing, if that handle shares in turn.
    HANDLE file = CreateFileW(path.text, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool written = true;
    while (written && size > 0) {
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 256 MiB: 600 MiB
        // is written as 256, 256 and 88. A short write counts as failure.
        DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size), done = 0;
        written = WriteFile(file, data, chunk, &done, nullptr) && done == chunk;
        data += done;
        size -= done;
    }
    // CloseHandle stands first so that the file is closed even after a failed write.
    return CloseHandle(file) && written;
}

}  // namespace

void OnFatalFault(void (*handler)(const FatalFault& fault))
{
    fatalHandler = handler;
    SetUnhandledExceptionFilter(OnUnhandledException);
}

bool WriteFileRaw(const char* hostPath, const char* data, size_t size)
{
    // CREATE_ALWAYS empties a file that already exists.
    return WriteWith(hostPath, GENERIC_WRITE, CREATE_ALWAYS, data, size);
}

bool AppendFileRaw(const char* hostPath, const char* data, size_t size)
{
    // With FILE_APPEND_DATA alone, writes land at the end of the file without a seek.
    // OPEN_EXISTING makes a missing file a failure.
    return WriteWith(hostPath, FILE_APPEND_DATA, OPEN_EXISTING, data, size);
}

// Returns how many bytes were read, 0 on failure, and adds no terminator to out.
size_t ReadFileTailRaw(const char* hostPath, char* out, size_t size)
{
    WidePath path(hostPath);
    if (!path.ok)
        return 0;
    HANDLE file = CreateFileW(path.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER length = {};
    size_t got = 0;
    if (GetFileSizeEx(file, &length)) {
        LARGE_INTEGER start = {};
        // A file of 10000 bytes read with size 4096 starts at 5904; one no longer than size is
        // read from its beginning.
        start.QuadPart = length.QuadPart > static_cast<LONGLONG>(size)
                             ? length.QuadPart - static_cast<LONGLONG>(size)
                             : 0;
        if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
            DWORD done = 0;
            // Short reads are continued until out is full, the file ends or a read fails; what was
            // read by then still counts.
            while (got < size &&
                   ReadFile(file, out + got, static_cast<DWORD>(size - got), &done, nullptr) &&
                   done > 0)
                got += done;
        }
    }
    CloseHandle(file);
    return got;
}

UtcTime UtcNowRaw()
{
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    UtcTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    return t;
}

}  // namespace Platform
