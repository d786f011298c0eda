/*
 * Provokes a refused X request by reading an image that runs past the window's edge, and reports
 * the refusal as true.
 */
#include "x11_requests.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool ReadPastTheWindowsEdge(SDL_Window* window, bool defaultHandler)
{
    SDL_SysWMinfo info;
    // SDL reads this version before it fills the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    if (defaultHandler)
        XSetErrorHandler(nullptr);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, 4000, 4000,
                              AllPlanes, ZPixmap);
    XSync(info.info.x11.display, False);
    if (image) {
        XDestroyImage(image);
        return false;
    }
    return true;
}
