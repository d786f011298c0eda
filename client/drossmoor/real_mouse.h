// The mouse in real pixels beside the engine's interface-pixel position.
//
// Glossary
//   RealMouseX/Y            the mouse in real pixels; every lookup on the hex map reads it
//   GameOpt.MouseX/Y        the same cursor in interface pixels (the engine's own position)
//   ApplyWindowSizeFallback a window size with a dimension <= 0 becomes the real size
//   ClampToSize             above S - 1 becomes S - 1, otherwise below 0 becomes 0
//   SetMouseFromDevice      the start of ParseMouse: both positions from the device, product first
//   SetMouseFromMotion      a motion event: both positions, divide first (can be one lower)
//   SetMouseFromFinger      a finger event: normalized 0..1, not clamped (1.0 gives the size)
//   PlaceMouse              the engine moves the cursor itself (interface pixels, not clamped);
//                           gives the point to warp the device cursor to
//   ResetRealMouse          both positions back to 0, as at program start
// The window size is the one SDL reports for the client's window at each use, never stored.
#pragma once

extern int RealMouseX;
extern int RealMouseY;

void ApplyWindowSizeFallback(int& w, int& h);
int ClampToSize(int value, int size);

void SetMouseFromDevice(int mx, int my, int w, int h);
void SetMouseFromMotion(int x, int y, int w, int h);
void SetMouseFromFinger(float fx, float fy);
void PlaceMouse(int x, int y, int w, int h, int& warpX, int& warpY);

void ResetRealMouse();
