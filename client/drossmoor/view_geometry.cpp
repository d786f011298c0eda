// The hex manager's view sizes, corner cells, sprite visibility and zoom step, all from the real
// window size.
#include "drossmoor/view_geometry.h"

#include "drossmoor/options.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/render/sprite_manager.h"

#include <cmath>

namespace {

// Integer quotient, plus one when something is left over.
int CeilDiv(int a, int b)
{
    return a / b + (a % b ? 1 : 0);
}

}  // namespace

int ViewScreenColumns()
{
    // Rounds up to whole hexes before applying the zoom, then cuts the fraction: 1000 pixels at 32
    // per hex give 32 columns, and zoom 0.7 makes that 22, not 23.
    return static_cast<int>(CeilDiv(RealScreenWidth, GameOpt.MapHexWidth) * GameOpt.SpritesZoom);
}

int ViewScreenRows()
{
    return static_cast<int>(CeilDiv(RealScreenHeight, GameOpt.MapHexLineHeight) *
                            GameOpt.SpritesZoom);
}

int ViewRowsOriginX()
{
    return static_cast<int>(RealScreenWidth * GameOpt.SpritesZoom);
}

std::array<ViewCell, 8> ViewCornerCells()
{
    // For 40 rows and 60 columns the cells lie in rows 0, 1, 38 and 39, at columns 0 and 59.
    const int rows = ViewScreenRows();
    const int last = ViewScreenColumns() - 1;
    return {{{0, 0},
             {0, last},
             {1, 0},
             {1, last},
             {rows - 2, 0},
             {rows - 2, last},
             {rows - 1, 0},
             {rows - 1, last}}};
}

bool IsViewCornerCell(int row, int col)
{
    for (const ViewCell& cell : ViewCornerCells())
        if (cell.Row == row && cell.Col == col)
            return true;
    return false;
}

bool IsSpriteVisibleInView(int ox, int oy, const SpriteInfo* si)
{
    if (!si)
        return false;
    if (si->Anim3d)
        return true;
    // The window is scaled up to map pixels instead of scaling the sprite down. The sprite's
    // offset point is the middle of its bottom edge, hence the full height above it and half the
    // width to each side. With a line height of 12, a bottom edge at -20 still counts as visible,
    // one at -30 does not.
    const float width = RealScreenWidth * GameOpt.SpritesZoom;
    const float height = RealScreenHeight * GameOpt.SpritesZoom;
    const int top = oy + si->OffsY - si->Height - 2 * GameOpt.MapHexLineHeight;
    const int bottom = oy + si->OffsY + 2 * GameOpt.MapHexLineHeight;
    const int left = ox + si->OffsX - si->Width / 2 - GameOpt.MapHexWidth;
    const int right = ox + si->OffsX + si->Width / 2 + GameOpt.MapHexWidth;
    return !(top > height || bottom < 0 || left > width || right < 0);
}

float ZoomStepColumns()
{
    return static_cast<float>(CeilDiv(RealScreenWidth, GameOpt.MapHexWidth));
}

// Expects the view already rebuilt at the new zoom, with the old sizes taken before the change.
// Half the growth, rounded up, is new on each side: going from 40 to 45 rows gives 3, plus 2 as
// margin, so 5 rows are tested.
bool ZoomWidenedPastBlockers(HexManager& hex, int oldRows, int oldCols)
{
    const int rows = ViewScreenRows();
    const int cols = ViewScreenColumns();
    return hex.HasBlockedViewBand((rows - oldRows + 1) / 2 + 2, (cols - oldCols + 1) / 2 + 1);
}
