// The client's window on X11. SDL may use another video driver (Wayland, KMS): there the window
// system is SDL's alone, and these fall back to what SDL tells.
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace Platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
LogSink errorSink = nullptr;

// Xlib's default handler prints the error and exits: one refused request (a read outside the
// window, a size the server cannot give) would end the client. Requests that fail return their
// failure to the caller as well.
int OnXError(Display* display, XErrorEvent* error)
{
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof(text));
    char line[256];
    std::snprintf(line, sizeof(line), "Window system error<%s>, request<%u.%u>.\n", text,
                  static_cast<unsigned>(error->request_code),
                  static_cast<unsigned>(error->minor_code));
    if (errorSink)
        errorSink(line);
    return 0;
}

// Xlib ends the process when this returns; the line says why.
int OnXConnectionLost(Display* display)
{
    char line[256];
    std::snprintf(line, sizeof(line), "Window system connection lost, display<%s>.\n",
                  DisplayString(display));
    if (errorSink)
        errorSink(line);
    return 0;
}

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

bool FindX11Window(SDL_Window* window, X11Window& out)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return true;
}

uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    unsigned long max = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

// X refuses to read a window region that is not wholly on the screen.
bool ShownOnScreen(const X11Window& x, int w, int h)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes) ||
        attributes.map_state != IsViewable || w > attributes.width || h > attributes.height)
        return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(x.display, x.window, attributes.root, 0, 0, &rootX, &rootY, &child))
        return false;
    return rootX >= 0 && rootY >= 0 && rootX + w <= WidthOfScreen(attributes.screen) &&
           rootY + h <= HeightOfScreen(attributes.screen);
}
#endif

}  // namespace

void WatchWindowSystemErrors(LogSink sink)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    errorSink = sink;
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXConnectionLost);
#else
    (void)sink;
#endif
}

void WindowSize(SDL_Window* window, int& w, int& h)
{
    w = 0;
    h = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (FindX11Window(window, x)) {
        Window root = 0;
        int left = 0, top = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry(x.display, x.window, &root, &left, &top, &width, &height, &border,
                         &depth)) {
            w = static_cast<int>(width);
            h = static_cast<int>(height);
            return;
        }
    }
#endif
    if (window)
        SDL_GetWindowSize(window, &w, &h);
}

bool ReadShownPixels(SDL_Window* window, int w, int h, std::vector<uint32_t>& out)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (w <= 0 || h <= 0 || !FindX11Window(window, x))
        return false;
    // The swap's image requests are queued on this connection; the read must come after them.
    XSync(x.display, False);
    if (!ShownOnScreen(x, w, h))
        return false;
    XImage* image = XGetImage(x.display, x.window, 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; y++)
        for (int col = 0; col < w; col++) {
            unsigned long p = XGetPixel(image, col, y);
            out[static_cast<size_t>(y) * w + col] = 0xFF000000 | Channel(p, image->red_mask) << 16 |
                                                    Channel(p, image->green_mask) << 8 |
                                                    Channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
#else
    (void)window, (void)w, (void)h, (void)out;
    return false;
#endif
}

}  // namespace Platform
