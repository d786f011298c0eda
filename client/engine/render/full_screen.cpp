// Full screen keeps the window's size: the frame, the targets and the mouse all work at the real
// size. SDL would take the nearest larger mode instead and then report that mode's size, which
// the window system may not give the window (a display that cannot change its mode keeps the
// window as it was): the mouse and every read of the window would go wrong.
#include "engine/render/sprite_manager.h"

#include <SDL.h>

#include "drossmoor/options.h"
#include "engine/log.h"

namespace {

bool FindRealSizeMode(SDL_Window* window, SDL_DisplayMode& found)
{
    const int display = SDL_GetWindowDisplayIndex(window);
    const int count = display < 0 ? 0 : SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; i++)
        if (SDL_GetDisplayMode(display, i, &found) == 0 && found.w == RealScreenWidth &&
            found.h == RealScreenHeight)
            return true;
    return false;
}

}  // namespace

bool SpriteManager::SetFullscreen(bool on)
{
    constexpr const char* kFunc = "SpriteManager::SetFullscreen";
    if (!MainWindow)
        return false;
    if (!on)
        return SDL_SetWindowFullscreen(MainWindow, 0) == 0;
    SDL_DisplayMode mode;
    if (!FindRealSizeMode(MainWindow, mode)) {
        WriteLogF(kFunc, " - No display mode of the window's size, width<%d>, height<%d>.\n",
                  RealScreenWidth, RealScreenHeight);
        return false;
    }
    if (SDL_SetWindowDisplayMode(MainWindow, &mode) != 0 ||
        SDL_SetWindowFullscreen(MainWindow, SDL_WINDOW_FULLSCREEN) != 0) {
        WriteLogF(kFunc, " - Full screen not set, error<%s>.\n", SDL_GetError());
        SDL_SetWindowFullscreen(MainWindow, 0);
        return false;
    }
    return true;
}
