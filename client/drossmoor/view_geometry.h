// The map view at the real window size: what the hex manager derives from the screen size.
//
// Glossary
//   ViewScreenColumns / ViewScreenRows  C and R: the hexes the view spans across and down,
//                                       from `RealScreenWidth`/`RealScreenHeight` and the zoom
//   ViewRowsOriginX       x origin of the view's rows: the real width in map pixels
//   ViewCell              a cell of the R x C screen area (row, column from 0)
//   ViewCornerCells       first and last column of the first two and last two rows: the cells
//                         the scroll-blocker test and the grid overlay's markers use
//   IsSpriteVisibleInView whether a 2D sprite standing at (ox, oy) map pixels reaches the real
//                         window (with a margin of two rows and one hex); 3D sprites always do
//   ZoomStepColumns       W: the real window's columns at zoom 1.0, as a float
//   ZoomWidenedPastBlockers  the band test after a widening zoom change
// No function here reads `ScreenWidth` or `ScreenHeight` (interface pixels).
#pragma once

#include <array>

class HexManager;
struct SpriteInfo;

int ViewScreenColumns();
int ViewScreenRows();
int ViewRowsOriginX();

struct ViewCell {
    int Row;
    int Col;
};
std::array<ViewCell, 8> ViewCornerCells();
bool IsViewCornerCell(int row, int col);

bool IsSpriteVisibleInView(int ox, int oy, const SpriteInfo* si);

float ZoomStepColumns();
bool ZoomWidenedPastBlockers(HexManager& hex, int oldRows, int oldCols);
