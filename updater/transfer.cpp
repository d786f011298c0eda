/*
 * Fetches text and files from the update server with HTTPS GET requests through WinHTTP.
 * Constructing a ServerConnection checks the address and opens the session and connection that its
 * later requests share. FetchText and DownloadFile each send a request of their own, judge its
 * status, then read the body in pieces until a read returns 0. Failures leave as exceptions, and
 * DownloadFile can continue a partial file left by an earlier attempt.
 */
#include "transfer.h"

#include <vector>

#include "errors.h"
#include "files.h"
#include "handles.h"
#include "text.h"

// Older SDKs lack it; WinHTTP has used this value since it learned TLS 1.3.
#ifndef WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3
#define WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3 0x00002000
#endif

namespace {

constexpr DWORD kTls12And13 =
    WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
constexpr DWORD kTls12 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
// Name lookup and connecting get 15 s, which a reachable server on a slow line needs far less
// than; a send or a wait for data gets 30 s, so a stalled transfer fails and is tried again
// instead of hanging the run.
constexpr int kResolveTimeout = 15000;
constexpr int kConnectTimeout = 15000;
constexpr int kSendTimeout = 30000;
constexpr int kReceiveTimeout = 30000;
constexpr DWORD kTextReadSize = 65536;
constexpr DWORD kFileReadSize = 262144;

// Both read GetLastError: call them right after the call that failed.
DownloadError DownloadFailure() {
    return WindowsError<DownloadError>(GetLastError(), L"Can't download from the update server");
}

Error WriteFailure(const std::wstring& path) {
    return WindowsError(GetLastError(), L"Can't write ", path);
}

std::wstring StatusErrorText(DWORD status) {
    return L"The update server answered with error " + FormatNumber(status) + L".";
}

std::wstring StatusErrorText(DWORD status, const std::string& serverPath) {
    return L"The update server answered with error " + FormatNumber(status) + L" for " +
           Utf8ToWide(serverPath) + L".";
}

// Bytes read into the buffer; 0 at the end of the body.
DWORD ReadBody(const ServerRequest& request, std::vector<char>& buffer) {
    DWORD read = 0;
    // A failed read throws, so a result of 0 means the end of the body and nothing else. The read
    // loops of FetchText and DownloadFile rely on this to stop.
    if (!WinHttpReadData(request.handle.Get(), buffer.data(), DWORD(buffer.size()), &read)) {
        request.Fail();
    }
    return read;
}

}  // namespace

// Either ends with an open session and connection or throws. The scheme is checked before Open, so
// an http address is refused before any connection handle is made.
ServerConnection::ServerConnection(const std::string& baseUrl) {
    std::wstring url = Utf8ToWide(baseUrl);
    wchar_t host[256] = {};
    wchar_t path[1024] = {};
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 1024;
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        throw Error(L"The update server's address isn't valid: " + url);
    }
    secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    basePath = path;
    // Server paths are appended directly to basePath, so it has to end in a slash: "/files"
    // becomes "/files/", and "data/a.dat" is then requested as "/files/data/a.dat".
    if (basePath.empty() || basePath.back() != L'/') basePath += L'/';
    if (!secure) throw Error(L"The update server's address must start with https://");
    Open(host, parts.nPort);
}

ServerConnection::~ServerConnection() { Close(); }

void ServerConnection::Open(const std::wstring& host, INTERNET_PORT port) {
    session.Reset(WinHttpOpen(L"DrossmoorUpdater/1", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    // Windows before 8.1 knows no automatic proxy type.
    if (!session.Valid()) {
        session.Reset(WinHttpOpen(L"DrossmoorUpdater/1", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session.Valid()) throw DownloadFailure();

    // Timeouts and protocols are set on the session before connecting, because the request handles
    // made from it later inherit them.
    WinHttpSetTimeouts(session.Get(), kResolveTimeout, kConnectTimeout, kSendTimeout,
                       kReceiveTimeout);

    // Older Windows refuses the TLS 1.3 flag; TLS 1.2 alone is still good enough.
    DWORD protocols = kTls12And13;
    if (!WinHttpSetOption(session.Get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                          sizeof protocols)) {
        protocols = kTls12;
        if (!WinHttpSetOption(session.Get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                              sizeof protocols)) {
            throw Error(L"This PC can't make a secure connection (TLS 1.2). Install all Windows "
                        L"updates, then try again. On Windows 7, also try update KB3140245.");
        }
    }

    connect.Reset(WinHttpConnect(session.Get(), host.c_str(), port, 0));
    if (!connect.Valid()) throw DownloadFailure();
}

void ServerConnection::Close() {
    // The connection was made from the session, so it is closed first.
    connect.Reset();
    session.Reset();
}

// Sends a GET and waits for the response headers, leaving the body unread. It throws when the
// exchange itself fails; an HTTP error such as 404 is just stored in status, for the caller to
// judge. Any earlier handle and status are dropped first, so one object can send again.
void ServerRequest::Send(const ServerConnection& connection, const std::string& serverPath,
                         uint64_t firstByte) {
    handle.Reset();
    status = 0;
    std::wstring object = connection.basePath + Utf8ToWide(serverPath);
    // The refresh flag asks proxies to pass the request on to the server instead of answering with
    // a cached copy.
    DWORD flags = WINHTTP_FLAG_REFRESH | (connection.secure ? WINHTTP_FLAG_SECURE : 0);
    handle.Reset(WinHttpOpenRequest(connection.connect.Get(), L"GET", object.c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!handle.Valid()) Fail();

    // The body must arrive uncompressed: sizes and resume positions are counted in bytes of the
    // file itself.
    std::wstring headers = L"Accept-Encoding: identity\r\n";
    // With firstByte 400 this asks for "bytes=400-", from the 401st byte to the end. 0 sends no
    // range and asks for the whole file.
    if (firstByte != 0) headers += L"Range: bytes=" + FormatNumber(firstByte) + L"-\r\n";
    if (!WinHttpSendRequest(handle.Get(), headers.c_str(), DWORD(headers.size()),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
        Fail();
    }
    if (!WinHttpReceiveResponse(handle.Get(), nullptr)) Fail();

    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(handle.Get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        Fail();
    }
}

// Returns an empty string when the header is absent or doesn't fit, so callers must treat empty as
// no usable answer.
std::wstring ServerRequest::QueryHeader(DWORD level) const {
    wchar_t text[256] = {};
    // The size is in bytes, not characters: 256 wchar_t of 2 bytes each.
    DWORD size = 512;
    if (!WinHttpQueryHeaders(handle.Get(), level, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    return text;
}

void ServerRequest::Close() { handle.Reset(); }

void ServerRequest::Fail() const { throw DownloadFailure(); }

std::string ServerConnection::FetchText(const std::string& serverPath, uint32_t largestSize) {
    ServerRequest request;
    request.Send(*this, serverPath, 0);
    if (request.status != 200) throw DownloadError(StatusErrorText(request.status));

    std::string body;
    std::vector<char> buffer(kTextReadSize);
    while (DWORD read = ReadBody(request, buffer)) {
        body.append(buffer.data(), read);
        // Checked after each piece, so a body of exactly largestSize passes and memory use exceeds
        // the limit by at most one read.
        if (body.size() > largestSize) throw Error(L"The release list is too big.");
    }
    request.Close();
    return body;
}

// Brings partPath to expectedSize bytes, continuing what is already there. With 400 of 1000 bytes
// present it asks for the rest from byte 400; a 206 answer is appended, while a 200 answer carries
// the whole file and starts it over. The content isn't verified here. onBytes gets the size of
// each piece just written, not a running total.
void ServerConnection::DownloadFile(const std::string& serverPath, const std::wstring& partPath,
                                    uint64_t expectedSize,
                                    const std::function<void(uint64_t)>& onBytes) {
    uint64_t start = 0;
    FileInfo part;
    if (StatFile(partPath, part)) {
        if (part.size > expectedSize) {
            // A part longer than the finished file can't be a beginning of it, so it is removed
            // and start stays 0.
            DeleteFileIfPresent(partPath);
        } else if (part.size == expectedSize) {
            return;  // the caller checks the digest
        } else {
            start = part.size;
        }
    }

    ServerRequest request;
    request.Send(*this, serverPath, start);

    DWORD disposition = OPEN_EXISTING;
    // A 206 counts only if a range was asked for; with start 0 it falls through to the last branch
    // and is an error.
    if (request.status == 206 && start != 0) {
        std::wstring range = request.QueryHeader(WINHTTP_QUERY_CONTENT_RANGE);
        // The dash ends the number, so for start 400 "bytes 400-999/1000" matches but "bytes
        // 4000-" doesn't. A missing header comes back empty and fails here too. Appending from
        // another position would corrupt the file.
        if (!StartsWith(range, L"bytes " + FormatNumber(start) + L"-")) {
            DeleteFileIfPresent(partPath);
            throw DownloadError(L"The update server continued from the wrong place.");
        }
    } else if (request.status == 200) {
        start = 0;
        disposition = CREATE_ALWAYS;
    } else if (request.status == 416) {
        // The server rejects the range, so asking again from the same position would be pointless.
        // Without the part, the next attempt starts at 0; the other error statuses below leave it
        // in place for resuming.
        DeleteFileIfPresent(partPath);
        throw DownloadError(StatusErrorText(request.status, serverPath));
    } else {
        throw DownloadError(StatusErrorText(request.status, serverPath));
    }

    ScopedHandle file(CreateFileW(partPath.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw WriteFailure(partPath);
    LARGE_INTEGER zero = {};
    // When resuming, writing has to begin after the bytes already there; a newly created file is
    // empty, so its end is 0.
    if (!SetFilePointerEx(file.Get(), zero, nullptr, FILE_END)) throw WriteFailure(partPath);

    uint64_t count = start;
    std::vector<char> buffer(kFileReadSize);
    while (DWORD read = ReadBody(request, buffer)) {
        // Checked before writing, so the partial file never grows past the expected size.
        if (read > expectedSize - count) {
            throw DownloadError(L"The update server sent too much data for " +
                                Utf8ToWide(serverPath) + L".");
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), buffer.data(), read, &written, nullptr) || written != read) {
            throw WriteFailure(partPath);
        }
        count += read;
        onBytes(read);
    }
    // The bytes received so far stay in the part file, and the next call continues after them.
    if (count != expectedSize) {
        throw DownloadError(L"The download of " + Utf8ToWide(serverPath) + L" stopped early.");
    }
    // Flushing before success is reported lets a late write error surface as an exception here.
    // The file was opened without sharing, so it is closed before the caller goes on to use it.
    if (!FlushFileBuffers(file.Get())) throw WriteFailure(partPath);
    file.Reset();
    request.Close();
}
