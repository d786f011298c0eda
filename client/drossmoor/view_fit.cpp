// Keeping the view inside the map's scroll blockers at the real window size: the centre
// adjustment, the band test, and the zoom fit on entering a local map.
#include "drossmoor/view_fit.h"

#include "engine/hex_manager.h"

#include "drossmoor/options.h"
#include "drossmoor/view_geometry.h"
#include "engine/game_options.h"
#include "engine/hex_geometry.h"
#include "engine/log.h"

#include <algorithm>

// Shrinks the view after a map load until it shows no scroll blocker or map edge, or until the
// zoom floor is reached. ResetZoomForMapLoad arms the flag below; OnChosenCentred clears it and
// starts FitZoomOnMapEntry, which tries centres through ViewFits. Each trial changes the view
// itself: AdjustViewCentre picks the centre, InitView sets up the view there and
// HasBlockedViewBand reads the view field. A fit that goes past its first trial therefore ends
// with a rebuild and a centring.
bool zoomFitPending = false;

namespace {

struct DirPair {
    int First;
    int Second;  // -1: the walk keeps to the first direction
};

struct CentreWalkStep {
    DirPair Hexagonal;
    DirPair Square;
    bool Vertical;  // h steps, else w
};

// Up, down, right, left, then the four diagonals.
const CentreWalkStep kCentreWalks[8] = {
    {{0, 5}, {0, 6}, true},    {{3, 2}, {4, 2}, true},   {{1, -1}, {1, -1}, false},
    {{4, -1}, {5, -1}, false}, {{0, -1}, {0, -1}, true}, {{3, -1}, {4, -1}, true},
    {{5, -1}, {6, -1}, true},  {{2, -1}, {2, -1}, true},
};

DirPair Pair(int walk)
{
    return GameOpt.MapHexagonal ? kCentreWalks[walk].Hexagonal : kCentreWalks[walk].Square;
}

constexpr int kBoxStepLimit = 400;

void WriteFitLine(const char* first, const char* second)
{
    WriteLog("Zoom fit on map entry: %.3f%s%s.\n", static_cast<double>(GameOpt.SpritesZoom), first,
             second);
}

}  // namespace

// The eight walks are chained, each starting from the hex the one before left in ox, oy, so their
// order matters. A walk gets half the view plus two as its step count: 60 columns give 32, 40 rows
// give 22.
void HexManager::AdjustViewCentre(int hx, int hy, int& ox, int& oy)
{
    const int w = ViewScreenColumns() / 2 + 2;
    const int h = ViewScreenRows() / 2 + 2;
    ox = hx;
    oy = hy;
    for (int walk = 0; walk < 8; ++walk) {
        DirPair pair = Pair(walk);
        CentreWalk(ox, oy, pair.First, pair.Second, kCentreWalks[walk].Vertical ? h : w);
    }
}

bool HexManager::HasBlockedViewBand(int rowBand, int colBand)
{
    const int rows = ViewScreenRows();
    const int cols = ViewScreenColumns();
    const long long entries = static_cast<long long>(viewField.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Only the frame of the screen area is tested: with 40 rows and a rowBand of 3, rows 0
            // to 2 and 37 to 39. A band above half the size covers the whole area.
            if (!(r < rowBand || r >= rows - rowBand || c < colBand || c >= cols - colBand))
                continue;
            // A cell outside the field counts as blocked. The index stays signed until it is
            // checked, because a negative one cast to size_t would turn into a huge position.
            long long index = static_cast<long long>(hTop + r) * wVisible + wLeft + c + 1;
            if (index < 0 || index >= entries)
                return true;
            const ViewField& vf = viewField[static_cast<size_t>(index)];
            if (!IsHexOnMap(vf.HexX, vf.HexY) || IsScrollBlock(vf.HexX, vf.HexY))
                return true;
        }
    return false;
}

// Leaves the view on the centre it tried, whatever the result. The bands of half the size plus one
// make the test cover every cell of the screen area. A negative ex means that no particular hex
// has to be in sight.
bool HexManager::ViewFits(int cx, int cy, int ex, int ey)
{
    int ax, ay;
    AdjustViewCentre(cx, cy, ax, ay);
    InitView(ax, ay);
    const int rows = ViewScreenRows();
    const int cols = ViewScreenColumns();
    if (HasBlockedViewBand(rows / 2 + 1, cols / 2 + 1))
        return false;
    if (ex < 0)
        return true;
    const long long entries = static_cast<long long>(viewField.size());
    // The wanted hex must keep three rows and two columns away from the edge: with 20 rows, only
    // rows 3 to 16 count. Under 7 rows or 5 columns nothing qualifies and the answer is false.
    for (int r = 3; r <= rows - 4; ++r)
        for (int c = 2; c <= cols - 3; ++c) {
            long long index = static_cast<long long>(hTop + r) * wVisible + wLeft + c + 1;
            if (index < 0 || index >= entries)
                continue;
            const ViewField& vf = viewField[static_cast<size_t>(index)];
            if (vf.HexX == ex && vf.HexY == ey)
                return true;
        }
    return false;
}

// The start hex itself is not tested, and the step that meets the map's edge or a blocker is not
// counted.
int HexManager::CountFreeSteps(int hx, int hy, int dir1, int dir2, int limit)
{
    int x = hx, y = hy;
    int count = 0;
    for (int i = 0; i < limit; ++i) {
        if (!MoveHexByDir(x, y, AlternateDir(dir1, dir2, i), maxHexX, maxHexY) ||
            IsScrollBlock(x, y))
            break;
        ++count;
    }
    return count;
}

// Ignores failed moves, so callers pass no more steps than CountFreeSteps found in the same
// directions.
void HexManager::StepHex(int& hx, int& hy, int dir1, int dir2, int steps)
{
    for (int i = 0; i < steps; ++i)
        MoveHexByDir(hx, hy, AlternateDir(dir1, dir2, i), maxHexX, maxHexY);
}

bool HexManager::FindBlockerBoxCentre(int hx, int hy, int& ox, int& oy)
{
    int x = hx, y = hy;
    // Half the difference of the free steps both ways, toward the side with more of them.
    auto centreBetween = [&](DirPair one, DirPair other) {
        // With 10 free steps one way and 30 the other, the centre moves 10 toward the longer side.
        // Where neither way is blocked within the limit, both counts are 400 and the hex stays put
        // on this axis.
        int a = CountFreeSteps(x, y, one.First, one.Second, kBoxStepLimit);
        int b = CountFreeSteps(x, y, other.First, other.Second, kBoxStepLimit);
        if (b > a)
            StepHex(x, y, other.First, other.Second, (b - a) / 2);
        else
            StepHex(x, y, one.First, one.Second, (a - b) / 2);
    };
    centreBetween(Pair(0), Pair(1));  // up, then down
    centreBetween(Pair(3), Pair(2));  // left, then right
    ox = x;
    oy = y;
    // False means the box centre is the start hex, so trying it separately would gain nothing.
    return x != hx || y != hy;
}

// True once the view has been rebuilt and centred here, even if the zoom floor was hit with
// blockers still in view.
bool HexManager::FitZoomOnMapEntry(int hx, int hy)
{
    if (!IsMapLoaded() || viewField.empty() || !GameOpt.ScrollCheck)
        return false;
    if (!(RealScreenWidth > 1920 || RealScreenHeight > 1080))
        return false;
    // The exact comparison with 1.0f works because ResetZoomForMapLoad assigns that very value;
    // any other zoom is left alone.
    if (GameOpt.SpritesZoomMin == GameOpt.SpritesZoomMax || GameOpt.SpritesZoom != 1.0f)
        return false;
    if (!IsHexOnMap(hx, hy))
        return false;

    // The floor is at least 0.55, so SpritesZoomMin matters only when it is higher.
    const float floorZoom = std::max({GameOpt.SpritesZoomMin, 0.2f, 0.55f});
    const float w = ZoomStepColumns();
    if (ViewFits(hx, hy, -1, -1))
        return false;

    int bx = hx, by = hy;
    const bool found = FindBlockerBoxCentre(hx, hy, bx, by);
    int cx = hx, cy = hy;
    for (;;) {
        // At each zoom the player's hex is tried as centre first, then the box centre, which is
        // accepted only if the player's hex stays in sight.
        if (found && ViewFits(bx, by, hx, hy)) {
            cx = bx;
            cy = by;
            break;
        }
        // A lower zoom spans fewer hexes. Each step takes off two columns' worth: with w = 80 the
        // zoom goes 1.0, 0.975, 0.95, so the loop is bound to reach the floor.
        const float next = (GameOpt.SpritesZoom * w - 2.0f) / w;
        if (next < floorZoom) {
            WriteFitLine("", " (cap reached, view still past blockers)");
            RebuildMap(screenHexX, screenHexY);
            FindSetCenter(hx, hy);
            return true;
        }
        GameOpt.SpritesZoom = next;
        ResizeView();
        if (ViewFits(hx, hy, -1, -1))
            break;
    }
    WriteFitLine(cx != hx || cy != hy ? ", centred on the blocker box" : "", "");
    RebuildMap(screenHexX, screenHexY);
    FindSetCenter(cx, cy);
    return true;
}

// Has to run before the new map's view is built, so that the view starts at zoom 1.0. Map id 0
// also cancels a fit still pending from an earlier load.
void ResetZoomForMapLoad(uint32_t mapId)
{
    GameOpt.SpritesZoom = 1.0f;
    zoomFitPending = mapId != 0;
}

void OnChosenCentred(HexManager& hex, int hx, int hy)
{
    if (!zoomFitPending)
        return;
    // Used up by the first centring, whether or not the fit applies.
    zoomFitPending = false;
    hex.FitZoomOnMapEntry(hx, hy);
}
