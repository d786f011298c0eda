// The client's window on Windows.
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <windows.h>

namespace Platform {

namespace {

HWND FindHwnd(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the query and refuses one it does not
    // support.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS)
        return nullptr;
    return info.info.win.window;
}

}  // namespace

// Win32 reports its failures through return values: nothing ends the process on its own.
void WatchWindowSystemErrors(LogSink) {}

// Gives the client area, without frame and title bar. If the handle or its rectangle cannot be
// had, SDL's own size is used; without a window both stay 0.
void WindowSize(SDL_Window* window, int& w, int& h)
{
    w = 0;
    h = 0;
    RECT client;
    if (HWND hwnd = FindHwnd(window); hwnd && GetClientRect(hwnd, &client)) {
        w = client.right - client.left;
        h = client.bottom - client.top;
        return;
    }
    if (window)
        SDL_GetWindowSize(window, &w, &h);
}

bool ReadShownPixels(SDL_Window* window, int w, int h, std::vector<uint32_t>& out)
{
    HWND hwnd = FindHwnd(window);
    int shownW = 0, shownH = 0;
    WindowSize(window, shownW, shownH);
    // A region larger than the client area is refused, because the copy would have no window
    // pixels for the excess. On every failure out keeps its old contents.
    if (!hwnd || w <= 0 || h <= 0 || w > shownW || h > shownH)
        return false;
    HDC windowDc = GetDC(hwnd);
    if (!windowDc)
        return false;
    HDC memoryDc = CreateCompatibleDC(windowDc);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = w;
    format.bmiHeader.biHeight = -h;  // rows top first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap =
        memoryDc ? CreateDIBSection(memoryDc, &format, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool read = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memoryDc, bitmap);
        read = BitBlt(memoryDc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY) != 0;
        // GDI may batch its drawing; the flush makes sure the copy is finished before the bitmap's
        // memory is read directly.
        GdiFlush();
        if (read) {
            const uint32_t* p = static_cast<const uint32_t*>(bits);
            out.assign(p, p + static_cast<size_t>(w) * h);
            // The copy carries no usable alpha, so each pixel is made opaque: 0x00112233 becomes
            // 0xFF112233, red in bits 16 to 23.
            for (uint32_t& pixel : out)
                pixel |= 0xFF000000;
        }
        // A bitmap must not be deleted while selected into a device context, so the old one goes
        // back first.
        SelectObject(memoryDc, old);
        DeleteObject(bitmap);
    }
    if (memoryDc)
        DeleteDC(memoryDc);
    ReleaseDC(hwnd, windowDc);
    return read;
}

}  // namespace Platform
