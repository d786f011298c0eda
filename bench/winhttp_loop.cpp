// The plainest synchronous WinHTTP download into a file: the yardstick for DownloadFile.
// Usage: winhttp_loop <port> <object path> <output file>
#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_report.h"

// The setup calls aren't checked one by one. WinHTTP fails on a null parent handle, so a failed
// open or connect shows up as a null request in the combined test below.
int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    HINTERNET session = WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connect = WinHttpConnect(session, L"localhost", INTERNET_PORT(_wtoi(argv[1])), 0);
    HINTERNET request = WinHttpOpenRequest(connect, L"GET", argv[2], nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    HANDLE file = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // The clock starts after the handles and the output file exist but before the request is sent,
    // so connecting, the TLS handshake and the wait for headers all count.
    double start = SecondsNow();
    if (!request || file == INVALID_HANDLE_VALUE ||
        !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                            0, 0, 0) ||
        !WinHttpReceiveResponse(request, nullptr)) {
        std::fprintf(stderr, "winhttp_loop: request failed (%lu)\n", GetLastError());
        return 1;
    }
    std::vector<char> buffer(262144);
    uint64_t bytes = 0;
    DWORD read = 0, written = 0;
    // A successful read of zero bytes is how WinHTTP marks the end of the body.
    while (WinHttpReadData(request, buffer.data(), DWORD(buffer.size()), &read) && read > 0) {
        WriteFile(file, buffer.data(), read, &written, nullptr);
        bytes += read;
    }
    // Flushing before the time is taken makes the figure include moving cached writes to the disk.
    FlushFileBuffers(file);
    Report("WinHttpLoop", bytes, SecondsNow() - start);
    CloseHandle(file);
    // Handles are closed child first: request, connection, session.
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connect);
    WinHttpCloseHandle(session);
    return 0;
}
