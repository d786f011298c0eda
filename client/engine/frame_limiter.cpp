/*
 * Computes the pause in whole milliseconds: at 60 fps, 1000 / 60 gives 16.
 */
#include "engine/frame_limiter.h"

#include <cstdlib>

uint32_t FrameSleepMs(int fixedFps, bool vsync, uint32_t elapsedMs)
{
    if (vsync || fixedFps == 0)
        return 0;
    const uint32_t frameMs = 1000u / static_cast<uint32_t>(std::abs(fixedFps));
    // Comparing first keeps the unsigned subtraction from wrapping on slow frames.
    return elapsedMs < frameMs ? frameMs - elapsedMs : 0;
}
