// The main loop's frame limiter, after the options "FixedFPS" and "VSync".
//
// Glossary
//   FrameSleepMs  how long the main loop sleeps after a frame that took `elapsedMs`: nothing
//                 with VSync on (the buffer swap waits for the display) or FixedFPS 0, else
//                 what is left of the frame time 1000 / |FixedFPS| ms (a negative FixedFPS
//                 limits the same way)
#pragma once

#include <cstdint>

uint32_t FrameSleepMs(int fixedFps, bool vsync, uint32_t elapsedMs);
