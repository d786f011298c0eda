// The client's one platform layer: every OS-specific call of the client goes through here.
// Implementations: win32/platform_win32.cpp and posix/platform_posix.cpp (SDL2, dlopen);
// library.cpp holds what both share.
//
// Glossary
//   Utf8ToUtf16         the whole NUL-terminated text into a buffer of `units` UTF-16 units,
//                       terminator included; invalid bytes become U+FFFD as Windows' conversion
//                       without flags does; returns the units written (terminator counted) or 0
//                       when the text does not fit
//   ShowMessageBoxOk    modal box, no owner, OK only, no icon; returns when it is closed
//   DisplayMode         one mode of the primary display (pixels, bits per pixel, refresh rate)
//   ListDisplayModes    the primary display's modes, as the OS lists them
//   Library             a loaded native library; move-only, unloads when it goes
//   Library::Open       loads a library by its host path; empty Library on failure
//   Library::Find       an exported symbol's address, null when not exported
//   LastLibraryError    why the last failed Open or Find failed, as each OS tells it: on Windows the
//                       error code of GetLastError in decimal ("126"), elsewhere dlerror()'s
//                       text, which names the file
//   Socket              a connected TCP stream; move-only, closes when it goes
//   Socket::Connect     to a host name (or address) and port; empty Socket on failure
//   Socket::Send        writes all the bytes, waiting as needed; false when the peer is gone
//   OpenFile            fopen for a UTF-8 host path (on Windows through the wide name, so
//                       that names outside the ANSI code page open)
//   ProgramFilePath     the running program's own file, host path (UTF-8)
//   DebugOutput         the debugger output (OutputDebugString; stderr elsewhere)
//
// The client's window (win32/window_win32.cpp, posix/window_x11.cpp)
//   WatchWindowSystemErrors  errors of the window system are written to `sink`, a line each,
//                       instead of ending the process (X: Xlib's default handlers exit); call
//                       it before the window system is opened. A lost connection to the display
//                       is told too, and then ends the process, as it cannot go on without one
//   WindowSize          the window's client area as the window system has it, in the units of
//                       its mouse positions; SDL's own figure only where the OS tells none.
//                       SDL may report a full-screen mode's size for a window that kept its own
//   ReadShownPixels     what the window shows (0xAARRGGBB, rows top first, alpha opaque), the
//                       w x h at its origin; false when the OS offers no such read or the
//                       window has fewer pixels than asked (then GL is the only source)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SDL_Window;

namespace Platform {

int Utf8ToUtf16(const char* text, char16_t* out, int units);
void ShowMessageBoxOk(const char16_t* text, const char16_t* caption);

using LogSink = void (*)(const char* line);
void WatchWindowSystemErrors(LogSink sink);
void WindowSize(SDL_Window* window, int& w, int& h);
bool ReadShownPixels(SDL_Window* window, int w, int h, std::vector<uint32_t>& out);

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
};
std::vector<DisplayMode> ListDisplayModes();

class Library {
public:
    Library() = default;
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    Library(Library&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    Library& operator=(Library&& other) noexcept;

    static Library Open(const std::string& hostPath);
    void* Find(const char* name) const;
    void* Handle() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }

private:
    explicit Library(void* h) : handle(h) {}
    void Close();
    void* handle = nullptr;
};
std::string LastLibraryError();

class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : handle(other.handle) { other.handle = invalid; }
    Socket& operator=(Socket&& other) noexcept;

    static Socket Connect(const std::string& host, uint16_t port);
    bool Send(const void* data, size_t size);
    explicit operator bool() const { return handle != invalid; }

private:
    static constexpr intptr_t invalid = -1;
    explicit Socket(intptr_t h) : handle(h) {}
    void Close();
    intptr_t handle = invalid;
};

std::FILE* OpenFile(const std::string& hostPath, const char* mode);
std::string ProgramFilePath();
void DebugOutput(const char* text);

}  // namespace Platform
