// What the player's critter sees, drawn by the map pass in map pixels: the look border (the
// ring of hexes at its look distance), the shoot border (at its weapon's range) and the marks
// under the critters of its group; and the look texts the pop-up menu's check puts into the
// message box.
#include "engine/client.h"

#include "drossmoor/options.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/hex_geometry.h"
#include "engine/hex_screen.h"
#include "engine/item.h"
#include "engine/render/sprite_manager.h"

bool DAClient::DrawOnHex(uint32_t sprId, uint16_t hx, uint16_t hy)
{
    int x, y;
    if (!HexScreenOrigin(HexMngr, hx, hy, x, y))
        return false;
    const float zoom = GameOpt.SpritesZoom;
    auto toReal = [zoom](int mapPixels) { return static_cast<int>(mapPixels / zoom); };
    const int l = toReal(x), t = toReal(y);
    const int r = toReal(x + GameOpt.MapHexWidth), b = toReal(y + GameOpt.MapHexHeight);
    if (r <= 0 || b <= 0 || l >= RealScreenWidth || t >= RealScreenHeight)
        return false;
    SprMngr.DrawSpriteSize(sprId, l, t, r - l, b - t, true, false);
    return true;
}

// A ring is rebuilt when asked to (each switch asks), and when the chosen critter or its distance
// has changed.
void DAClient::PrepareBorder(Border& border, const CritterCl& chosen, int distance)
{
    if (!RebuildLookBorders && border.CenterX == chosen.HexX && border.CenterY == chosen.HexY &&
        border.Distance == distance)
        return;
    border.Hexes =
        HexRing(chosen.HexX, chosen.HexY, distance, HexMngr.GetMaxHexX(), HexMngr.GetMaxHexY());
    border.CenterX = chosen.HexX;
    border.CenterY = chosen.HexY;
    border.Distance = distance;
}

void DAClient::DrawBorders()
{
    CritterCl* chosen = HexMngr.GetChosen();
    if (!chosen || (!DrawLookBorders && !DrawShootBorders))
        return;
    if (DrawLookBorders)
        PrepareBorder(lookBorder, *chosen, chosen->LookDistance);
    if (DrawShootBorders)
        PrepareBorder(shootBorder, *chosen, chosen->WeaponRange);
    RebuildLookBorders = false;
    if (DrawLookBorders)
        for (const auto& hex : lookBorder.Hexes)
            DrawOnHex(lookBorderSprId, hex.first, hex.second);
    if (DrawShootBorders)
        for (const auto& hex : shootBorder.Hexes)
            DrawOnHex(shootBorderSprId, hex.first, hex.second);
}

void DAClient::DrawGroupMark(const CritterCl& crit)
{
    const CritterCl* chosen = HexMngr.GetChosen();
    if (chosen && chosen->Group && crit.Group == chosen->Group)
        DrawOnHex(groupMarkSprId, crit.HexX, crit.HexY);
}

std::string DAClient::FmtCritLook(const CritterCl& crit) const
{
    return "You see: " + (crit.Name.empty() ? std::string("someone") : crit.Name) +
           (crit.IsDead() ? " (dead)." : ".");
}

std::string DAClient::FmtItemLook(const ItemCl& item) const
{
    switch (item.GetType()) {
    case ITEM_TYPE_ARMOR: return "You see a piece of armor.";
    case ITEM_TYPE_DRUG: return "You see a drug.";
    case ITEM_TYPE_WEAPON: return "You see a weapon.";
    case ITEM_TYPE_AMMO: return "You see some ammunition.";
    case ITEM_TYPE_KEY: return "You see a key.";
    case ITEM_TYPE_CONTAINER: return "You see a container.";
    case ITEM_TYPE_DOOR: return "You see a door.";
    case ITEM_TYPE_GRID: return "You see a way out.";
    case ITEM_TYPE_WALL: return "You see a wall.";
    default: return "You see an item.";
    }
}
