/*
 * Converts screen points between interface and real pixels by the ratio of the two screen sizes,
 * and finds a map hex's centre for scripts. The hex lookup divides out the sprite zoom first, then
 * uses the same real-to-interface conversion.
 */
#include "drossmoor/script_coords.h"

#include "drossmoor/options.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/hex_screen.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A script's point far outside the screen saturates instead of overflowing the int.
int Scale(int value, int multiplier, int divisor)
{
    // Widened to double before the product, so that cannot overflow an int. For example, -3 * 800
    // / 1600 is -1.5 and gives -1.
    double scaled = std::trunc(static_cast<double>(value) * multiplier / divisor);
    return static_cast<int>(std::clamp(scaled, double(INT_MIN), double(INT_MAX)));
}

}  // namespace

int RealToInterfaceX(int x)
{
    return Scale(x, GameOpt.ScreenWidth, RealScreenWidth);
}

int RealToInterfaceY(int y)
{
    return Scale(y, GameOpt.ScreenHeight, RealScreenHeight);
}

int InterfaceToRealX(int x)
{
    return Scale(x, RealScreenWidth, GameOpt.ScreenWidth);
}

int InterfaceToRealY(int y)
{
    return Scale(y, RealScreenHeight, GameOpt.ScreenHeight);
}

bool ScriptHexPos(const HexManager& hex, uint16_t hx, uint16_t hy, int& x, int& y)
{
    x = 0;
    y = 0;
    if (!hex.IsMapLoaded() || hx >= hex.GetMaxHexX() || hy >= hex.GetMaxHexY())
        return false;
    int mapX = 0, mapY = 0;
    if (!HexScreenCentre(hex, hx, hy, mapX, mapY))
        return false;
    const double zoom = GameOpt.SpritesZoom;
    // Truncates twice: 301 at zoom 2 becomes 150, then 75 when the real screen is twice as wide.
    x = RealToInterfaceX(static_cast<int>(mapX / zoom));
    y = RealToInterfaceY(static_cast<int>(mapY / zoom));
    return true;
}
