// The client's window as a benchmark sets it up: a real size and UI scale, no vertical sync, no
// frame limit.
#pragma once

#include "drossmoor/options.h"
#include "engine/game_options.h"

// False for a size or scale out of range (the options are then left half set).
inline bool SetBenchScreen(int realWidth, int realHeight, int uiScale)
{
    if (realWidth <= 0 || realHeight <= 0 || uiScale < 100)
        return false;
    RealScreenWidth = realWidth;
    RealScreenHeight = realHeight;
    UiScale = uiScale;
    GameOpt.ScreenWidth = realWidth * 100 / uiScale;
    GameOpt.ScreenHeight = realHeight * 100 / uiScale;
    GameOpt.VSync = false;
    GameOpt.FixedFPS = 0;
    return true;
}
