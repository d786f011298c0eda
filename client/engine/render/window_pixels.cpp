/*
 * Copies a window's pixels into the caller's vector through the native API that the build selects:
 * Xlib, GDI, or nothing, where the read reports false. Both paths get the native handle from SDL,
 * fetch an image of w by h pixels from the window's top-left corner and convert it to opaque
 * 0xAARRGGBB. `out` changes only once the native read has succeeded, so a false result leaves the
 * caller's data as it was.
 */
#include "render/window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Scales one masked colour field to 0..255, whatever its width. With mask 0xF800 and pixel 0x8000,
// shift is 11, max is 31 and the field is 16, giving 16 * 255 / 31 = 131.
[[maybe_unused]] uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    // A zero mask has no set bit to stop the loop below, and would leave max as a zero divisor.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    unsigned long max = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

bool ReadWindowSystemPixels(SDL_Window* window, int w, int h, std::vector<uint32_t>& out)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads the version in `info` to learn which structure layout the caller was built with,
    // so it is set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    // The swap's image requests are queued on this connection; the read must come after them.
    XSync(display, False);
    // The rectangle must lie inside the window: X answers one that does not with a BadMatch error,
    // not with a partial image.
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned long p = XGetPixel(image, x, y);
            out[static_cast<size_t>(y) * w + x] = 0xFF000000 | Channel(p, image->red_mask) << 16 |
                                                  Channel(p, image->green_mask) << 8 |
                                                  Channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
#elif defined(_WIN32)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS)
        return false;
    HWND hwnd = info.info.win.window;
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
        // GDI may batch drawing calls; the flush completes the copy before `bits` is read
        // directly.
        GdiFlush();
        if (read) {
            const uint32_t* p = static_cast<const uint32_t*>(bits);
            // Rows of 32-bit pixels need no padding, so the bitmap is one run of w * h values.
            out.assign(p, p + static_cast<size_t>(w) * h);
            // BI_RGB leaves the top byte of each pixel undefined, so alpha is forced to opaque.
            for (uint32_t& pixel : out)
                pixel |= 0xFF000000;
        }
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memoryDc, old);
        DeleteObject(bitmap);
    }
    if (memoryDc)
        DeleteDC(memoryDc);
    ReleaseDC(hwnd, windowDc);
    return read;
#else
    (void)window, (void)w, (void)h, (void)out;
    return false;
#endif
}
