// Culling in the current mode's pixels; contours at the real size, where the contour and 3D
// targets live.
#include "drossmoor/sprite_culling.h"

#include "drossmoor/options.h"
#include "engine/game_options.h"

#include <algorithm>

// Read afresh on each call, so a change of draw size or zoom counts from the next test.
DrawArea CurrentDrawArea()
{
    return {static_cast<float>(SprMngr.GetDrawWidth()), static_cast<float>(SprMngr.GetDrawHeight()),
            GameOpt.SpritesZoom};
}

bool IsSpriteOutsideDrawArea(int x, int y, int w, int h)
{
    return IsSpriteOutsideDrawArea(CurrentDrawArea(), x, y, w, h);
}

bool IsContourOffRealScreen(int x, int y, int w, int h, bool model3d)
{
    // Grown by one pixel per side: a box ending at x + w = -1 gives r = 0 and is still kept.
    const int l = x - 1, t = y - 1, r = x + w + 1, b = y + h + 1;
    // Sprites are compared with the screen times the zoom: 1600 pixels at zoom 2 give a limit of
    // 3200.
    const float zoom = model3d ? 1.0f : GameOpt.SpritesZoom;
    return static_cast<float>(l) >= RealScreenWidth * zoom || r < 0 ||
           static_cast<float>(t) >= RealScreenHeight * zoom || b < 0;
}

Rect ContourRectFor3d(const Rect& modelRect)
{
    // Clipped edges stay just off the screen: at width 800, a right edge of 900 becomes 801.
    auto clamp = [](int v, int size) { return std::max(-1, std::min(v, size + 1)); };
    Rect r;
    r.L = clamp(modelRect.L - 5, RealScreenWidth);
    r.R = clamp(modelRect.R + 5, RealScreenWidth);
    r.T = clamp(modelRect.T - 5, RealScreenHeight);
    r.B = clamp(modelRect.B + 5, RealScreenHeight);
    return r;
}
