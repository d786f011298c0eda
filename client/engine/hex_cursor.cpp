// Pixel lookups on the hex map and the hex cursor with its step count.
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/hex_geometry.h"
#include "engine/hex_manager.h"
#include "engine/item.h"
#include "engine/render/sprite_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// Map pixels of a real-pixel point.
void ToMapPixels(int x, int y, float& mx, float& my)
{
    mx = static_cast<float>(x) * GameOpt.SpritesZoom;
    my = static_cast<float>(y) * GameOpt.SpritesZoom;
}

}  // namespace

// Hex boxes of neighbouring rows overlap; the hex whose centre lies nearest wins. Rows are
// squeezed on hexagonal maps, so their distance counts as much as a regular hex grid's would.
// The view is a grid (a row's boxes follow each other at one step, rows at another), so only
// the few entries whose boxes can reach the point are tested, in view order as a walk over the
// whole view would test them.
bool HexManager::GetHexPixel(int x, int y, uint16_t& hx, uint16_t& hy)
{
    if (!IsMapLoaded() || viewField.empty())
        return false;
    float mx, my;
    ToMapPixels(x, y, mx, my);
    const float w = static_cast<float>(GameOpt.MapHexWidth);
    const float h = static_cast<float>(GameOpt.MapHexHeight);
    const float rowWeight =
        GameOpt.MapHexagonal ? w * 0.8660254f / static_cast<float>(GameOpt.MapHexLineHeight) : 1.0f;
    float best = 0.0f;
    bool found = false;
    auto test = [&](const ViewField& vf) {
        if (!IsHexOnMap(vf.HexX, vf.HexY))
            return;
        const float left = static_cast<float>(vf.ScrX + ScrOx);
        const float top = static_cast<float>(vf.ScrY + ScrOy);
        if (mx < left || my < top || mx >= left + w || my >= top + h)
            return;
        const float dx = mx - (left + w / 2.0f);
        const float dy = (my - (top + h / 2.0f)) * rowWeight;
        const float d = dx * dx + dy * dy;
        if (!found || d < best) {
            best = d;
            found = true;
            hx = static_cast<uint16_t>(vf.HexX);
            hy = static_cast<uint16_t>(vf.HexY);
        }
    };
    // The steps come from the view as laid out, since the options may have changed since.
    const int colStep = wVisible > 1 ? viewField[1].ScrX - viewField[0].ScrX : 1;
    const int rowStep = hVisible > 1 ? viewField[wVisible].ScrY - viewField[0].ScrY : 1;
    if (colStep <= 0 || rowStep <= 0) {
        for (const ViewField& vf : viewField)
            test(vf);
        return found;
    }
    // No box holds a point that is not a number.
    if (!std::isfinite(mx) || !std::isfinite(my))
        return false;
    // Indices whose box [origin + i * step, + size) may hold p, one more each side for rounding.
    auto span = [](float p, float origin, float size, int step, int count, int& from, int& to) {
        const float last = static_cast<float>(count - 1);
        from = static_cast<int>(std::clamp(std::floor((p - origin - size) / step), 0.0f, last));
        to = static_cast<int>(std::clamp(std::floor((p - origin) / step) + 1.0f, -1.0f, last));
    };
    int rowFrom, rowTo;
    span(my, static_cast<float>(viewField[0].ScrY + ScrOy), h, rowStep, hVisible, rowFrom, rowTo);
    for (int i = rowFrom; i <= rowTo; ++i) {
        const ViewField* row = &viewField[static_cast<size_t>(i) * wVisible];
        int colFrom, colTo;
        span(mx, static_cast<float>(row->ScrX + ScrOx), w, colStep, wVisible, colFrom, colTo);
        for (int j = colFrom; j <= colTo; ++j)
            test(row[j]);
    }
    return found;
}

// Whether a sprite's picture rectangle, where the map pass draws it, holds the map-pixel point.
bool HexManager::SpriteCovers(const Sprite& spr, float mx, float my)
{
    SpriteInfo* si = SprMngr.GetSpriteInfo(spr.Id());
    if (!si)
        return false;
    int x, y;
    SpriteTopLeft(spr, *si, x, y);
    return mx >= static_cast<float>(x) && my >= static_cast<float>(y) &&
           mx < static_cast<float>(x + si->Width) && my < static_cast<float>(y + si->Height);
}

CritterCl* HexManager::GetCritterPixel(int x, int y, bool filter)
{
    if (!IsMapLoaded() || !GameOpt.ShowCrit)
        return nullptr;
    RefreshTrees();
    float mx, my;
    ToMapPixels(x, y, mx, my);
    // The tree is in draw order; the last sprite drawn is the one seen.
    for (size_t i = mainTree.Size(); i-- > 0;) {
        const Sprite& spr = mainTree[i];
        if (spr.DrawOrder != DRAW_ORDER_CRITTER || !IsHexOnMap(spr.HexX, spr.HexY))
            continue;
        CritterCl* crit = GetHexCritter(spr.HexX, spr.HexY);
        if (!crit || (filter && crit->IsDead()))
            continue;
        if (SpriteCovers(spr, mx, my))
            return crit;
    }
    return nullptr;
}

void HexManager::GetSmthPixel(int x, int y, ItemCl*& item, CritterCl*& crit)
{
    item = nullptr;
    crit = nullptr;
    if (!IsMapLoaded())
        return;
    RefreshTrees();
    float mx, my;
    ToMapPixels(x, y, mx, my);
    for (size_t i = mainTree.Size(); i-- > 0;) {
        const Sprite& spr = mainTree[i];
        if (!IsHexOnMap(spr.HexX, spr.HexY) || !SpriteCovers(spr, mx, my))
            continue;
        if (spr.DrawOrder == DRAW_ORDER_CRITTER) {
            if ((crit = GetHexCritter(spr.HexX, spr.HexY)))
                return;
            continue;
        }
        if (const std::vector<ItemCl*>* items = GetHexItems(spr.HexX, spr.HexY))
            for (ItemCl* candidate : *items)
                if (&candidate->SprId == spr.PSprId) {
                    item = candidate;
                    return;
                }
    }
}

void HexManager::SetCursorPos(int x, int y, bool showSteps, bool force)
{
    uint16_t hx, hy;
    if (!GetHexPixel(x, y, hx, hy))
        return;
    const bool same = cursorPlaced && hx == CursorHexX && hy == CursorHexY;
    CursorHexX = hx;
    CursorHexY = hy;
    CursorShowSteps = showSteps;
    cursorPlaced = true;
    if (same && !force)
        return;
    ++CursorSetCount;
    CursorSteps = -1;
    CritterCl* chosen = GetChosen();
    if (!chosen)
        return;
    CursorSteps = CountSteps(chosen->HexX, chosen->HexY, hx, hy);
}

int HexManager::CountSteps(uint16_t fromX, uint16_t fromY, uint16_t toX, uint16_t toY)
{
    if (!IsMapLoaded())
        return -1;
    return paths.Find(fromX, fromY, toX, toY,
                      [this](int x, int y) { return IsBlockedForWalk(x, y); });
}

std::vector<std::pair<uint16_t, uint16_t>> HexManager::FindPath(uint16_t fromX, uint16_t fromY,
                                                                uint16_t toX, uint16_t toY)
{
    std::vector<std::pair<uint16_t, uint16_t>> path;
    if (IsMapLoaded())
        paths.Find(
            fromX, fromY, toX, toY, [this](int x, int y) { return IsBlockedForWalk(x, y); }, &path);
    return path;
}

bool HexManager::TransitCritter(CritterCl* crit, uint16_t hx, uint16_t hy)
{
    if (!crit || !IsMapLoaded() || !IsHexOnMap(hx, hy) || GetHexCritter(hx, hy))
        return false;
    if (IsHexOnMap(crit->HexX, crit->HexY) && GetHexCritter(crit->HexX, crit->HexY) == crit)
        SetHexCritter(crit->HexX, crit->HexY, nullptr);
    crit->HexX = hx;
    crit->HexY = hy;
    SetHexCritter(hx, hy, crit);
    mainTree.RemoveByIdPtr(&crit->SprId);
    PlaceCritterSprite(crit);
    return true;
}
