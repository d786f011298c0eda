/*
 * Keeps the cursor in two pixel grids at once: the engine's interface pixels in GameOpt and real
 * screen pixels in the two globals here. Device and motion input scale one window position into
 * both grids and clamp it, while finger input and engine placement write without clamping. Each of
 * these paths sets both positions from the same input, so they describe one point.
 */
#include "drossmoor/real_mouse.h"

#include "drossmoor/options.h"
#include "engine/game_options.h"

int RealMouseX = 0;
int RealMouseY = 0;

namespace {

// Sizes and positions go to double first; the result is truncated toward zero.
int ProductFirst(int size, int pos, int extent)
{
    // The extent must not be zero: the division would give infinity or NaN, which has no int
    // value.
    return static_cast<int>(static_cast<double>(size) * static_cast<double>(pos) /
                            static_cast<double>(extent));
}

int Scaled(int size, double fraction)
{
    return static_cast<int>(static_cast<double>(size) * fraction);
}

}  // namespace

void ApplyWindowSizeFallback(int& w, int& h)
{
    // One bad dimension replaces both, so width and height come from the same source: 0 x 600
    // becomes the full real size, not a mix.
    if (w <= 0 || h <= 0) {
        w = RealScreenWidth;
        h = RealScreenHeight;
    }
}

int ClampToSize(int value, int size)
{
    if (value > size - 1)
        return size - 1;
    return value < 0 ? 0 : value;
}

void SetMouseFromDevice(int mx, int my, int w, int h)
{
    ApplyWindowSizeFallback(w, h);
    RealMouseX = ClampToSize(ProductFirst(RealScreenWidth, mx, w), RealScreenWidth);
    RealMouseY = ClampToSize(ProductFirst(RealScreenHeight, my, h), RealScreenHeight);
    // From the device position, not from the real one: no second rounding.
    GameOpt.MouseX = ClampToSize(ProductFirst(GameOpt.ScreenWidth, mx, w), GameOpt.ScreenWidth);
    GameOpt.MouseY = ClampToSize(ProductFirst(GameOpt.ScreenHeight, my, h), GameOpt.ScreenHeight);
}

void SetMouseFromMotion(int x, int y, int w, int h)
{
    ApplyWindowSizeFallback(w, h);
    // The quotient may fall just below its exact value: x 29 of w 100 on a size of 100 gives 0.29
    // * 100, which truncates to 28.
    const double qx = static_cast<double>(x) / static_cast<double>(w);
    const double qy = static_cast<double>(y) / static_cast<double>(h);
    GameOpt.MouseX = ClampToSize(Scaled(GameOpt.ScreenWidth, qx), GameOpt.ScreenWidth);
    GameOpt.MouseY = ClampToSize(Scaled(GameOpt.ScreenHeight, qy), GameOpt.ScreenHeight);
    RealMouseX = ClampToSize(Scaled(RealScreenWidth, qx), RealScreenWidth);
    RealMouseY = ClampToSize(Scaled(RealScreenHeight, qy), RealScreenHeight);
}

// Unclamped: the next ParseMouse of the frame replaces all four before the queued press counts.
void SetMouseFromFinger(float fx, float fy)
{
    GameOpt.MouseX = Scaled(GameOpt.ScreenWidth, fx);
    GameOpt.MouseY = Scaled(GameOpt.ScreenHeight, fy);
    RealMouseX = Scaled(RealScreenWidth, fx);
    RealMouseY = Scaled(RealScreenHeight, fy);
}

void PlaceMouse(int x, int y, int w, int h, int& warpX, int& warpY)
{
    GameOpt.MouseX = x;
    GameOpt.MouseY = y;
    RealMouseX = ProductFirst(RealScreenWidth, x, GameOpt.ScreenWidth);
    RealMouseY = ProductFirst(RealScreenHeight, y, GameOpt.ScreenHeight);
    // w and h are copies, so the caller's window size is left alone.
    ApplyWindowSizeFallback(w, h);
    // Taken from the interface position, so it is truncated once: x 400 of 800 in a window 1600
    // wide gives 800.
    warpX = ProductFirst(w, x, GameOpt.ScreenWidth);
    warpY = ProductFirst(h, y, GameOpt.ScreenHeight);
}

void ResetRealMouse()
{
    RealMouseX = 0;
    RealMouseY = 0;
}
