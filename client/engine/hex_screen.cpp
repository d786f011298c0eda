/*
 * Places a hex on the screen: the centre is built from the corner, so both share one position
 * lookup and one way to fail.
 */
#include "engine/hex_screen.h"

#include "engine/game_options.h"
#include "engine/hex_manager.h"

bool HexScreenOrigin(const HexManager& hex, uint16_t hx, uint16_t hy, int& x, int& y)
{
    // Locals keep a failed lookup out of x and y.
    int mapX, mapY;
    if (!hex.GetHexCurrentPosition(hx, hy, mapX, mapY))
        return false;
    x = mapX + hex.ScrOx;
    y = mapY + hex.ScrOy;
    return true;
}

bool HexScreenCentre(const HexManager& hex, uint16_t hx, uint16_t hy, int& x, int& y)
{
    if (!HexScreenOrigin(hex, hx, hy, x, y))
        return false;
    x += GameOpt.MapHexWidth / 2;
    y += GameOpt.MapHexHeight / 2;
    return true;
}
