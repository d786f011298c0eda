// Reads what a window shows from the window system itself (0xAARRGGBB, rows top first, alpha
// opaque). Software GL under X11 keeps no readable front buffer, so GL cannot tell it.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

// False when the window system offers no such read (then GL's front buffer is the fallback).
bool ReadWindowSystemPixels(SDL_Window* window, int w, int h, std::vector<uint32_t>& out);
