// X11 requests the window tests make themselves (natively only). Xlib's own names (Font,
// Screen) clash with the engine's, so they stay in x11_requests.cpp.
#pragma once

struct SDL_Window;

// Reads 4000 x 4000 pixels from the window, which X refuses (BadMatch), and waits for the
// answer. With `defaultHandler` Xlib's own handler is put back first: it ends the process.
// False when the window is not an X11 window or the read unexpectedly succeeds.
bool ReadPastTheWindowsEdge(SDL_Window* window, bool defaultHandler);
