/*
 * Supplies the Windows side of the Platform calls: text conversion, message box, display modes,
 * libraries, sockets, files and debug text. Paths come in as UTF-8 and pass through Widen to the
 * wide system calls, while Narrow brings the program's own path back. Library and Socket each wrap
 * one handle that Close resets, so a second Close does nothing. Library failures leave the system
 * error number in one string shared by all libraries, to be read before the next failure replaces
 * it.
 */
#include "platform/platform.h"

// The sockets' headers come before windows.h, which would otherwise bring the old ones.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <string>

namespace Platform {

namespace {

std::string lastLibraryError;

std::wstring Widen(const std::string& text)
{
    // The first call only measures. With length -1 the count includes the terminator, so "abc"
    // gives 4 units and the result is cut back to 3 after the second call. Text after an embedded
    // NUL is lost.
    int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), units);
    wide.resize(static_cast<size_t>(units - 1));
    return wide;
}

std::string Narrow(const wchar_t* text)
{
    // Measured, converted and trimmed in the same way as in Widen.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), bytes, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(bytes - 1));
    return narrow;
}

}  // namespace

int Utf8ToUtf16(const char* text, char16_t* out, int units)
{
    // The casts between char16_t and wchar_t in this and the next function hold only while both
    // are 16 bits wide.
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");
    // The terminator is converted and counted too; a buffer that is too small gives 0.
    return MultiByteToWideChar(CP_UTF8, 0, text, -1, reinterpret_cast<wchar_t*>(out), units);
}

void ShowMessageBoxOk(const char16_t* text, const char16_t* caption)
{
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text),
                reinterpret_cast<const wchar_t*>(caption), MB_OK);
}

std::vector<DisplayMode> ListDisplayModes()
{
    std::vector<DisplayMode> modes;
    DEVMODEW mode = {};
    // The structure's size must be set before the call, as the system uses it to tell which layout
    // it was given.
    mode.dmSize = sizeof(mode);
    // A null device name means the current display. The index rises from 0 until the call reports
    // that no mode is left.
    for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); ++i)
        modes.push_back({static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                         static_cast<int>(mode.dmBitsPerPel),
                         static_cast<int>(mode.dmDisplayFrequency)});
    return modes;
}

void Library::Close()
{
    if (handle)
        FreeLibrary(static_cast<HMODULE>(handle));
    handle = nullptr;
}

Library Library::Open(const std::string& hostPath)
{
    HMODULE module = LoadLibraryW(Widen(hostPath).c_str());
    // The reason is the error number as decimal text, such as "126" for a module that was not
    // found. It must be fetched before another system call changes it.
    if (!module)
        lastLibraryError = std::to_string(GetLastError());
    return Library(module);
}

void* Library::Find(const char* name) const
{
    if (!handle)
        return nullptr;
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name);
    if (!address)
        lastLibraryError = std::to_string(GetLastError());
    return reinterpret_cast<void*>(address);
}

std::string LastLibraryError()
{
    return lastLibraryError;
}

void Socket::Close()
{
    if (handle != invalid)
        closesocket(static_cast<SOCKET>(handle));
    handle = invalid;
}

Socket Socket::Connect(const std::string& host, uint16_t port)
{
    // Winsock must be started before any other socket call. The static runs this once, at the
    // first Connect, and keeps the result, so a failed start makes later calls fail as well.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        return Socket();
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return Socket();
    SOCKET connected = INVALID_SOCKET;
    // Addresses are tried in the order the lookup gave them until one accepts; each socket that
    // fails to connect is closed before the next try.
    for (addrinfo* a = found; a && connected == INVALID_SOCKET; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0)
            connected = s;
        else
            closesocket(s);
    }
    freeaddrinfo(found);
    return connected == INVALID_SOCKET ? Socket() : Socket(static_cast<intptr_t>(connected));
}

bool Socket::Send(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // send may take only part of the data, so the rest is offered again. After a false return some
    // of it may already have gone out.
    while (handle != invalid && size > 0) {
        int sent = send(static_cast<SOCKET>(handle), bytes, static_cast<int>(size), 0);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return handle != invalid;
}

std::FILE* OpenFile(const std::string& hostPath, const char* mode)
{
    // _wfopen wants the mode as wide text too.
    return _wfopen(Widen(hostPath).c_str(), Widen(mode).c_str());
}

std::string ProgramFilePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A buffer that is too small yields a truncated path and a length equal to the buffer
        // size, so only a smaller length proves the path is whole. Otherwise the buffer doubles,
        // from 260 to 520 to 1040 units, and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path.c_str());
        }
        path.resize(path.size() * 2);
    }
}

void DebugOutput(const char* text)
{
    OutputDebugStringA(text);
}

}  // namespace Platform
