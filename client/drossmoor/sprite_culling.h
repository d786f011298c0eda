// Which map sprites the sprite-tree drawing draws, and where contours go, in two resolutions.
//
// Glossary
//   IsSpriteOutsideDrawArea  a 2D sprite whose top-left corner is (x, y) map pixels and whose
//                            size is w x h lies wholly outside the current mode's draw size
//                            (SpriteManager::GetDrawWidth/Height) at `SpritesZoom`
//   DrawArea                 the draw size and zoom of one tree walk, taken once for its sprites
//   IsContourOffRealScreen   the contour box (one pixel around the sprite) misses the real
//                            window; 3D model sprites are tested at zoom 1
//   ContourRectFor3d         a 3D model's draw rectangle (real pixels) widened by 5 and clamped
//                            to -1 .. RealScreenWidth + 1 and -1 .. RealScreenHeight + 1
#pragma once

#include "engine/render/sprite_manager.h"

struct DrawArea {
    float Width, Height, Zoom;
};
DrawArea CurrentDrawArea();

inline bool IsSpriteOutsideDrawArea(const DrawArea& area, int x, int y, int w, int h)
{
    // A left edge exactly on the draw width is still drawn.
    return static_cast<float>(x) / area.Zoom > area.Width ||
           static_cast<float>(x + w) / area.Zoom < 0.0f ||
           static_cast<float>(y) / area.Zoom > area.Height ||
           static_cast<float>(y + h) / area.Zoom < 0.0f;
}
bool IsSpriteOutsideDrawArea(int x, int y, int w, int h);
bool IsContourOffRealScreen(int x, int y, int w, int h, bool model3d);
Rect ContourRectFor3d(const Rect& modelRect);
