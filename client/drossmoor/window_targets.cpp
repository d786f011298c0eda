#include "drossmoor/window_targets.h"

#include "drossmoor/options.h"
#include "engine/render/animation3d.h"

void RenderTargetSize(int& width, int& height)
{
    // Callers pass 0 for "the window's size", which is the real size, not the interface size.
    if (width == 0)
        width = RealScreenWidth;
    if (height == 0)
        height = RealScreenHeight;
}

bool SwitchToMapModeForWholeTarget(SpriteManager& sprites, const Rect* regionTo)
{
    // The queue is empty here: the draw flushed first, so the switch needs no flush of its own.
    if (!sprites.uiMode || regionTo)
        return false;
    sprites.SetModeWithoutFlush(false);
    return true;
}

void SwitchBackFromWholeTarget(SpriteManager& sprites)
{
    sprites.SetModeWithoutFlush(true);
}

bool SetModelScreenToRealSize()
{
    // The model renderer keeps the real size between renders, never the interface size.
    return Animation3d::SetScreenSize(RealScreenWidth, RealScreenHeight);
}
