#pragma once
// The updater's only network code: plain GET requests below the update server's base path.
//   InternetHandle    closes one WinHTTP handle (session, connection or request)
//   ServerConnection  the WinHTTP session and connection of one update run
//   ServerRequest     one GET and its response, closed on every path
#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <functional>
#include <string>

#include "handles.h"

struct InternetHandleTraits {
    using Type = HINTERNET;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { WinHttpCloseHandle(h); }
};
using InternetHandle = UniqueResource<InternetHandleTraits>;

class ServerConnection {
public:
    // baseUrl: UTF-8, must be https. Raises Error for a bad address or no usable TLS,
    // DownloadError when WinHTTP can't open the session or the connection.
    explicit ServerConnection(const std::string& baseUrl);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    void Close();

    // The body of a 200 answer, unchanged. More than largestSize bytes is a plain Error.
    std::string FetchText(const std::string& serverPath, uint32_t largestSize);

    // On return the partial file holds exactly expectedSize bytes; it resumes from what the
    // file already holds. onBytes gets the count of each write.
    void DownloadFile(const std::string& serverPath, const std::wstring& partPath,
                      uint64_t expectedSize, const std::function<void(uint64_t)>& onBytes);

private:
    friend class ServerRequest;
    void Open(const std::wstring& host, INTERNET_PORT port);

    InternetHandle session;
    InternetHandle connect;
    bool secure = true;
    std::wstring basePath;
};

class ServerRequest {
public:
    ServerRequest() = default;
    // Sends a GET for basePath + serverPath, asking from firstByte on when it isn't 0, and
    // reads the status. Raises DownloadError.
    void Send(const ServerConnection& connection, const std::string& serverPath,
              uint64_t firstByte);
    // Empty when the header is absent or doesn't fit 255 characters.
    std::wstring QueryHeader(DWORD level) const;
    void Close();
    // Raises the DownloadError of the WinHTTP call that just failed.
    [[noreturn]] void Fail() const;

    InternetHandle handle;
    DWORD status = 0;
};
