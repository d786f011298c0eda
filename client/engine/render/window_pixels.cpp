#include "render/window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace {

[[maybe_unused]] uint32_t Channel(unsigned long pixel, unsigned long mask)
{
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
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    // The swap's image requests are queued on this connection; the read must come after them.
    XSync(display, False);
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
#else
    (void)window, (void)w, (void)h, (void)out;
    return false;
#endif
}
