/*
 * Keeps the loaded map's cells, critters and items and turns them into sprites for the part of the
 * map in view. LoadMap fills the per-hex arrays and sizes the view. RebuildMap then lays the view
 * out around a hex and empties the trees, and RefreshTrees refills them from the view when a
 * reader asks. ResizeView leaves blank view entries, so a RebuildMap has to follow it before
 * positions or trees mean anything. Scrolling and zooming change the offset or the zoom first and
 * then go through the same rebuild. The trees hold addresses of critter and item fields, so
 * sprites must leave them before their owners are released.
 */
#include "engine/hex_manager.h"

#include "drossmoor/view_geometry.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/hex_geometry.h"
#include "engine/images/frame_set.h"
#include "engine/item.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "engine/render/sprite_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// A list's room: its count rounded up to a power of two.
size_t TileRoom(size_t count)
{
    // Starting from 0 for an empty list keeps its room at 0. A count of 5 goes 1, 2, 4, 8 and gets
    // 8; a count of 4 gets exactly 4.
    size_t room = count ? 1 : 0;
    while (room < count)
        room <<= 1;
    return room;
}

// Later lists share blocks of this many entries (a longer list gets its own).
constexpr size_t kSharedTileBlock = 1024;

}  // namespace

// Blocks are held by pointer, so growth of the `blocks` vector does not move entries handed out
// earlier.
TileEntry* TileStore::Take(size_t count, bool own)
{
    if (count == 0)
        return nullptr;
    if (own || count > kSharedTileBlock) {
        blocks.push_back(std::make_unique<TileEntry[]>(count));
        return blocks.back().get();
    }
    // A request larger than the rest opens a new shared block. With 100 entries left and 128
    // asked, those 100 go unused until Clear, because a list must be contiguous.
    if (spareLeft < count) {
        blocks.push_back(std::make_unique<TileEntry[]>(kSharedTileBlock));
        spare = blocks.back().get();
        spareLeft = kSharedTileBlock;
    }
    TileEntry* taken = spare;
    spare += count;
    spareLeft -= count;
    return taken;
}

void TileStore::Clear()
{
    // The spare pointer looks into one of these blocks, so it and its count must be reset along
    // with them; otherwise the next Take would hand out freed memory.
    blocks.clear();
    spare = nullptr;
    spareLeft = 0;
}

namespace {

// The live hex managers, for finding the one whose map holds a plug-in's cell.
std::vector<HexManager*>& LiveManagers()
{
    // Built at the first call, so a manager constructed during static initialisation still finds
    // the list ready.
    static std::vector<HexManager*> managers;
    return managers;
}

}  // namespace

HexManager::HexManager()
{
    LiveManagers().push_back(this);
}

HexManager::~HexManager()
{
    // Critters and items are released here, while the members they are listed in still exist.
    UnloadMap();
    std::vector<HexManager*>& managers = LiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

HexManager* HexManager::FindCellOwner(const Field* cell)
{
    for (HexManager* manager : LiveManagers())
        if (manager->OwnsCell(cell))
            return manager;
    return nullptr;
}

// The order matters: the size comes before the arrays, the arrays before the tiles, blockers and
// items that index into them. Nothing is centred here; the caller picks the hex with RebuildMap or
// FindSetCenter.
bool HexManager::LoadMap(const MapData& map, const std::vector<uint32_t>& artIds)
{
    UnloadMap();
    auto art = [&](uint16_t index) -> uint32_t {
        return index < artIds.size() ? artIds[index] : 0;
    };
    maxHexX = map.Width;
    maxHexY = map.Height;
    curMapId = map.MapId;
    // Widened before multiplying, so the product is computed in size_t rather than int.
    const size_t hexes = static_cast<size_t>(maxHexX) * maxHexY;
    hexField.assign(hexes, Field());
    hexFlags.assign(hexes, 0);
    paths.Reset(maxHexX, maxHexY);
    EnsureMapTarget();
    FillTiles(map, artIds);
    for (uint32_t index : map.Blockers)
        hexFlags[index] |= kScrollBlock;
    for (const MapItem& it : map.Items) {
        // Items of the same proto id and type share one proto: id 5 with type 3 has key 5 * 256 +
        // 3 = 1283. UnloadMap keeps the protos, so a later map finds them again.
        ProtoItem*& proto = protoByKey[static_cast<uint32_t>(it.ProtoId) << 8 | it.Type];
        if (!proto) {
            protos.push_back(std::make_unique<ProtoItem>());
            proto = protos.back().get();
            proto->ProtoId = it.ProtoId;
            proto->Type = it.Type;
        }
        AddItem(it.Id, proto, it.X, it.Y, art(it.Art));
    }
    ScrOx = ScrOy = 0;
    // AddItem resizes the view only when a picture widens the margins, so a map whose items fit
    // the present margins still needs this call.
    ResizeView();
    return true;
}

void HexManager::FillTiles(const MapData& map, const std::vector<uint32_t>& artIds)
{
    // Two passes, so the map's lists take one block between them: count each list, give each
    // its room, then fill.
    bool overfull = false;
    // The cells' own counts serve as counters in this pass. They stop at kMaxTileEntries, since a
    // 16-bit count would otherwise wrap to 0.
    for (const MapTile& t : map.Tiles) {
        Field& f = GetField(t.X, t.Y);
        uint16_t& count = t.Roof ? f.RoofCount : f.TileCount;
        if (count < kMaxTileEntries)
            ++count;
        else
            overfull = true;
    }
    size_t total = 0;
    for (const Field& f : hexField)
        total += TileRoom(f.TileCount) + TileRoom(f.RoofCount);
    // Asking for an own block gives one exact allocation, which the loop below cuts up in cell
    // order. Lists of 3, 0 and 5 entries take 4, 0 and 8, a total of 12.
    TileEntry* next = tileStore.Take(total, true);
    for (Field& f : hexField) {
        for (auto [list, count] : {std::pair(&f.Tiles, &f.TileCount), {&f.Roofs, &f.RoofCount}}) {
            *list = *count ? next : nullptr;
            // Advances by the rounded room, not the count, to match what AddTile assumes about
            // free entries. The count must be read here, before it is zeroed for the second pass.
            next += TileRoom(*count);
            *count = 0;
        }
    }
    // The counts now act as write positions and end at the values of the first pass, so each list
    // keeps its entries in the order of the map's tiles.
    for (const MapTile& t : map.Tiles) {
        Field& f = GetField(t.X, t.Y);
        uint16_t& count = t.Roof ? f.RoofCount : f.TileCount;
        // The same limit as in the counting pass: what is left out is the tail of the list, and no
        // entry is written past its room.
        if (count == kMaxTileEntries)
            continue;
        TileEntry& entry = (t.Roof ? f.Roofs : f.Tiles)[count++];
        entry.SprId = t.Art < artIds.size() ? artIds[t.Art] : 0;
        entry.OffsX = t.OffsX;
        entry.OffsY = t.OffsY;
        entry.Layer = t.Layer;
    }
    if (overfull)
        WriteLogF("HexManager::LoadMap",
                  " - Map<%u> has hexes with more than <%u> tiles or roofs, the rest left out.\n",
                  static_cast<unsigned>(map.MapId), static_cast<unsigned>(kMaxTileEntries));
}

// The cell is checked by address first, so a pointer from another manager's map or from an earlier
// map's array yields null when it is not one of the present cells.
TileEntry* HexManager::AddTile(Field& cell, bool roof)
{
    if (!OwnsCell(&cell))
        return nullptr;
    TileEntry*& list = roof ? cell.Roofs : cell.Tiles;
    uint16_t& count = roof ? cell.RoofCount : cell.TileCount;
    if (count == kMaxTileEntries)
        return nullptr;
    // True when the count is 0 or a power of two, which is when the room is used up. At 4 entries
    // a list of 8 is taken and the 4 copied; at 6 the room is already 8, so the list stays where
    // it is.
    if (count == TileRoom(count)) {
        TileEntry* grown = tileStore.Take(count ? 2 * static_cast<size_t>(count) : 1);
        std::copy(list, list + count, grown);
        list = grown;
    }
    list[count] = TileEntry();
    return &list[count++];
}

// Leaves kCritter and kItems set in hexFlags although the tables are emptied. The caller must drop
// the flags too, as UnloadMap does, because the lookups by hex trust them.
void HexManager::ClearObjects()
{
    // The trees go first: their sprites point at fields of the critters and items released below.
    tilesTree.Clear();
    mainTree.Clear();
    roofTree.Clear();
    gridTree.Clear();
    for (CritterCl* crit : critters) {
        // Marked before the release, so another holder of a reference can tell that the object has
        // left the map.
        crit->IsNotValid = true;
        crit->Release();
    }
    critters.clear();
    critterById.clear();
    critterAt.clear();
    chosen = nullptr;
    for (ItemCl* item : items) {
        item->IsNotValid = true;
        item->Release();
    }
    items.clear();
    itemsAt.clear();
}

// An empty hexField is what IsMapLoaded tests, so after this the view and scroll methods return
// early. The margins and the zoom carry over to the next map.
void HexManager::UnloadMap()
{
    ClearObjects();
    // Freed, not only cleared: the next map may be much smaller.
    std::vector<Field>().swap(hexField);
    std::vector<uint8_t>().swap(hexFlags);
    tileStore.Clear();
    paths.Reset(0, 0);
    viewField.clear();
    wVisible = hVisible = 0;
    maxHexX = maxHexY = 0;
    curMapId = 0;
    screenHexX = screenHexY = 0;
}

void HexManager::ResizeView()
{
    // The view grows with the real size times the zoom over the hex size, all of which scripts
    // may set: past the budget the zoom is lowered until the view fits.
    const auto viewCells = [this] {
        // Counted in 64 bits, so a huge view is compared with the budget by its true size rather
        // than an overflowed one.
        return (static_cast<uint64_t>(ViewScreenRows()) + hTop + hBottom) *
               (static_cast<uint64_t>(ViewScreenColumns()) + wLeft + wRight);
    };
    if (viewCells() > kMaxViewCells) {
        const float asked = GameOpt.SpritesZoom;
        // Each round takes 5 percent off the zoom; the lower bound ends the loop even if the
        // margins alone exceed the budget.
        while (viewCells() > kMaxViewCells && GameOpt.SpritesZoom > 0.01f)
            GameOpt.SpritesZoom *= 0.95f;
        WriteLogF("HexManager::ResizeView",
                  " - View passes the budget of <%u> hexes, zoom<%.3f> lowered to <%.3f>.\n",
                  static_cast<unsigned>(kMaxViewCells), asked, GameOpt.SpritesZoom);
    }
    hVisible = ViewScreenRows() + hTop + hBottom;
    wVisible = ViewScreenColumns() + wLeft + wRight;
    // The new entries all show hex (0, 0) until InitView runs. The raised serial tells
    // PlaceCritterSprite that the trees no longer match the view.
    viewField.assign(static_cast<size_t>(hVisible) * wVisible, ViewField());
    ++viewSerial;
}

// Margins only grow, so one tall picture widens the view for later maps as well. On true the view
// has been replaced by blank entries and the caller has to rebuild it.
bool HexManager::ProcessHexBorders(int w, int h)
{
    // A picture reaches up from the hex it stands on, and sideways by half its width.
    int rows = h / std::max(1, GameOpt.MapHexLineHeight) + 2;
    // Half the width counts on either side. A picture 128 wide over hexes 32 wide needs 64 / 32 +
    // 2 = 4 columns.
    int cols = w / 2 / std::max(1, GameOpt.MapHexWidth) + 2;
    bool grown = false;
    if (rows > hBottom) {
        hBottom = rows;
        grown = true;
    }
    if (cols > wLeft || cols > wRight) {
        wLeft = std::max(wLeft, cols);
        wRight = std::max(wRight, cols);
        grown = true;
    }
    if (!grown || !IsMapLoaded())
        return false;
    ResizeView();
    return true;
}

// Fills entries for hexes off the map as well. They keep the grid regular, which FindViewField and
// the corner checks depend on.
void HexManager::InitView(int cx, int cy)
{
    if (viewField.empty())
        return;
    const int cols = ViewScreenColumns();
    const int rows = ViewScreenRows();
    const int xOrigin = ViewRowsOriginX();
    const int w = GameOpt.MapHexWidth;
    const int lh = GameOpt.MapHexLineHeight;
    // Rows are laid out from the right edge: the screen area's last column ends at the origin.
    const int firstX = cx - cols / 2 - wLeft - 1;
    // Puts the centre hex at row rows / 2 and column cols / 2 of the screen area; the top margin
    // rows come before it.
    const int firstY = cy - rows / 2 - hTop;
    ++viewSerial;
    for (int i = 0; i < hVisible; ++i) {
        int hy = firstY + i;
        int y = (i - hTop) * lh;
        // The shift follows the parity of the map row, not of the view row, so moving the view by
        // an odd number of rows swaps which screen rows are shifted.
        int shift = GameOpt.MapHexagonal && (hy & 1) ? w / 2 : 0;
        for (int j = 0; j < wVisible; ++j) {
            ViewField& vf = viewField[static_cast<size_t>(i) * wVisible + j];
            int c = j - wLeft - 1;
            vf.HexX = firstX + j;
            vf.HexY = hy;
            // With 10 columns of width 32, column 0 starts 320 left of the origin and column 9
            // starts 32 left of it. Margin columns get c below 0 or from 10 up and continue the
            // same line.
            vf.ScrX = xOrigin - (cols - c) * w + shift;
            vf.ScrY = y;
            vf.ScrXf = static_cast<float>(vf.ScrX);
            vf.ScrYf = static_cast<float>(vf.ScrY);
        }
    }
}

// The entry's hex must be on the map, since the cell and flag lookups do not check the range;
// RefreshTrees filters the entries beforehand.
void HexManager::AddFieldSprites(const ViewField& vf)
{
    const Field& f = GetField(vf.HexX, vf.HexY);
    const int hx = vf.HexX, hy = vf.HexY;
    // Tiles and roofs stand on the bottom centre of the hex box; objects on its centre.
    const int tileX = vf.ScrX + GameOpt.MapHexWidth / 2;
    const int tileY = vf.ScrY + GameOpt.MapHexHeight;
    const int objX = vf.ScrX + GameOpt.MapHexWidth / 2;
    const int objY = vf.ScrY + GameOpt.MapHexHeight / 2;
    auto addTiles = [&](const TileEntry* list, uint16_t count, Sprites& tree) {
        for (const TileEntry* t = list; t != list + count; ++t) {
            // A plug-in's animation (Field_ChangeTile) shows its first frame instead.
            const uint32_t id = t->Anim ? t->Anim->GetSprId(0) : t->SprId;
            const int x = tileX + t->OffsX, y = tileY + t->OffsY;
            // Tiles are culled once, when the tree is filled. Items and critters are added without
            // this test.
            if (IsSpriteVisibleInView(x, y, SprMngr.GetSpriteInfo(id)))
                tree.AddSprite(t->Layer, hx, hy, 0, x, y, id, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
        }
    };
    if (GameOpt.ShowTile)
        addTiles(f.Tiles, f.TileCount, tilesTree);
    if (GameOpt.ShowRoof)
        addTiles(f.Roofs, f.RoofCount, roofTree);
    // Items are added with addresses of their fields instead of values, so an item has to outlive
    // its sprite in the tree.
    const std::vector<ItemCl*>* items = GameOpt.ShowItem ? GetHexItems(hx, hy) : nullptr;
    if (items)
        for (ItemCl* item : *items)
            mainTree.AddSprite(item->IsScenery() || item->IsWall() ? DRAW_ORDER_FLAT
                                                                   : DRAW_ORDER_ITEM,
                               hx, hy, 0, objX, objY, 0, &item->SprId, &item->SprOx, &item->SprOy,
                               &item->Alpha, nullptr, &item->SprDrawValid);
    if (CritterCl* crit = GetHexCritter(hx, hy))
        AddCritterSprite(vf, crit, false);
}

void HexManager::AddCritterSprite(const ViewField& vf, CritterCl* crit, bool inOrder)
{
    if (!GameOpt.ShowCrit)
        return;
    const int objX = vf.ScrX + GameOpt.MapHexWidth / 2;
    const int objY = vf.ScrY + GameOpt.MapHexHeight / 2;
    // A refill appends and sorts the whole tree afterwards; a single critter added to a filled
    // tree has no sort after it and is inserted in order instead.
    auto add = inOrder ? &Sprites::InsertSprite : &Sprites::AddSprite;
    Sprite& spr = (mainTree.*add)(DRAW_ORDER_CRITTER, vf.HexX, vf.HexY, 0, objX, objY, 0,
                                  &crit->SprId, &crit->SprOx, &crit->SprOy, &crit->Alpha, nullptr,
                                  &crit->SprDrawValid);
    // Copied by value, unlike the fields passed by address above.
    spr.ContourType = crit->ContourType;
    spr.ContourColor = crit->ContourColor;
}

// Finds the entry by subtraction, without a search. If the first entry shows hex (10, 20), hex
// (13, 22) is at row 2, column 3. Needs a view laid out by InitView.
const ViewField* HexManager::FindViewField(int hx, int hy) const
{
    if (viewField.empty())
        return nullptr;
    // The view is a grid: entry (i, j) shows the first entry's hex moved by j columns, i rows.
    const int i = hy - viewField[0].HexY, j = hx - viewField[0].HexX;
    if (i < 0 || j < 0 || i >= hVisible || j >= wVisible)
        return nullptr;
    return &viewField[static_cast<size_t>(i) * wVisible + j];
}

void HexManager::PlaceCritterSprite(CritterCl* crit)
{
    // The pending refill walks the whole view and will add this critter; adding it now would draw
    // it twice.
    if (treesStale)
        return;
    // The view was laid out again without the trees (a fit's trial): rebuild as it stands.
    if (viewSerial != treesViewSerial) {
        RebuildMap(screenHexX, screenHexY);
        return;
    }
    if (const ViewField* vf = FindViewField(crit->HexX, crit->HexY))
        AddCritterSprite(*vf, crit, true);
}

// Does not fill the trees, so several rebuilds in a row, as in FindSetCenter, cost only the layout
// until someone reads a tree.
void HexManager::RebuildMap(int cx, int cy)
{
    if (!IsMapLoaded() || viewField.empty())
        return;
    InitView(cx, cy);
    screenHexX = cx;
    screenHexY = cy;
    // What the trees held belongs to the old view; the refill waits for the first reader.
    tilesTree.Clear();
    mainTree.Clear();
    roofTree.Clear();
    gridTree.Clear();
    treesStale = true;
}

void HexManager::RefreshTrees()
{
    if (!treesStale)
        return;
    // Cleared before the early return, so without a map the trees count as up to date and empty.
    treesStale = false;
    if (!IsMapLoaded() || viewField.empty())
        return;
    ++TreeFillCount;
    treesViewSerial = viewSerial;
    for (int i = 0; i < hVisible; ++i)
        for (int j = 0; j < wVisible; ++j) {
            const ViewField& vf = viewField[static_cast<size_t>(i) * wVisible + j];
            if (!IsHexOnMap(vf.HexX, vf.HexY))
                continue;
            AddFieldSprites(vf);
            if (showHex) {
                // Turns view indices back into screen area coordinates, the inverse of hTop + row
                // and wLeft + col + 1. Margin cells come out negative or past the last row or
                // column.
                int row = i - hTop, col = j - wLeft - 1;
                bool corner = IsViewCornerCell(row, col);
                uint32_t id = corner ? cornerMarkerSprId : hexOutlineSprId;
                if (id)
                    gridTree.AddSprite(corner ? 1 : 0, vf.HexX, vf.HexY, 0,
                                       vf.ScrX + GameOpt.MapHexWidth / 2,
                                       vf.ScrY + GameOpt.MapHexHeight, id, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr);
            }
        }
    tilesTree.SortByOrder();
    mainTree.SortByOrder();
    roofTree.SortByOrder();
    gridTree.SortByOrder();
}

void HexManager::FindSetCenter(int cx, int cy)
{
    if (!IsMapLoaded())
        return;
    RebuildMap(cx, cy);
    if (!GameOpt.ScrollCheck)
        return;
    // Start at the asked hex, so the second rebuild repeats the first unless AdjustViewCentre
    // moves them.
    int ax = cx, ay = cy;
    AdjustViewCentre(cx, cy, ax, ay);
    RebuildMap(ax, ay);
}

// Answers true, meaning blocked, when it cannot tell: without a view, or when the step leads
// outside the view entries.
bool HexManager::ScrollCheckDir(int xmod, int ymod)
{
    if (viewField.empty())
        return true;
    const int rows = ViewScreenRows();
    const int cols = ViewScreenColumns();
    // Hexagonal views move two rows at a time so the picture keeps its row parity.
    const int rowStep = GameOpt.MapHexagonal ? 2 : 1;
    for (const ViewCell& cell : ViewCornerCells()) {
        // Only corners on the side being moved towards are tested. Two rows count as leading at
        // the top and bottom.
        bool leading = (xmod < 0 && cell.Col == 0) || (xmod > 0 && cell.Col == cols - 1) ||
                       (ymod < 0 && cell.Row <= 1) || (ymod > 0 && cell.Row >= rows - 2);
        if (!leading)
            continue;
        // The entry the corner would show after the step. On a hexagonal map with hTop 3 and wLeft
        // 2, corner (0, 0) scrolled up looks at row 3 - 2 = 1, column 3.
        int i = hTop + cell.Row + ymod * rowStep;
        int j = wLeft + cell.Col + 1 + xmod;
        if (i < 0 || j < 0 || i >= hVisible || j >= wVisible)
            return true;
        const ViewField& vf = viewField[static_cast<size_t>(i) * wVisible + j];
        if (!IsHexOnMap(vf.HexX, vf.HexY) || IsScrollBlock(vf.HexX, vf.HexY))
            return true;
    }
    return false;
}

bool HexManager::ScrollCheck(int xmod, int ymod)
{
    return GameOpt.ScrollCheck && ScrollCheckDir(xmod, ymod);
}

bool HexManager::Scroll(uint32_t tick)
{
    if (!IsMapLoaded())
        return false;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (tick - lastScrollTick < GameOpt.ScrollDelay)
        return false;
    bool left = GameOpt.ScrollKeybLeft || (GameOpt.MouseScroll && GameOpt.ScrollMouseLeft);
    bool right = GameOpt.ScrollKeybRight || (GameOpt.MouseScroll && GameOpt.ScrollMouseRight);
    bool up = GameOpt.ScrollKeybUp || (GameOpt.MouseScroll && GameOpt.ScrollMouseUp);
    bool down = GameOpt.ScrollKeybDown || (GameOpt.MouseScroll && GameOpt.ScrollMouseDown);
    // Opposite directions held together cancel out and count as no scrolling.
    int xdir = (right ? 1 : 0) - (left ? 1 : 0);
    int ydir = (down ? 1 : 0) - (up ? 1 : 0);
    if (!xdir && !ydir)
        return false;
    // Taken only once there is a direction, so idle frames do not delay the start of the next
    // scroll.
    lastScrollTick = tick;

    // The view moves over the map, so the pictures move the other way.
    int step = std::max(1, static_cast<int>(GameOpt.ScrollStep * GameOpt.SpritesZoom));
    int ox = ScrOx - xdir * step;
    int oy = ScrOy - ydir * step;
    const int w = GameOpt.MapHexWidth;
    const int rowStep = GameOpt.MapHexagonal ? 2 : 1;
    const int h = GameOpt.MapHexLineHeight * rowStep;
    // An offset of a full hex is exchanged for a move of the centre. With hexes 32 wide, an offset
    // of -34 gives xmod 1 and leaves -2 below, so the picture goes on without a jump.
    int xmod = ox <= -w ? 1 : ox >= w ? -1 : 0;
    int ymod = oy <= -h ? 1 : oy >= h ? -1 : 0;
    // A blocked axis snaps back to offset 0 and drops its hex step, while the other axis may still
    // move.
    if (xdir && ScrollCheck(xdir, 0)) {
        ox = 0;
        xmod = 0;
    }
    if (ydir && ScrollCheck(0, ydir)) {
        oy = 0;
        ymod = 0;
    }
    // Compared before the offset is folded back. A step of exactly one hex ends with the same
    // ScrOx as before, yet the view has moved.
    bool moved = ox != ScrOx || oy != ScrOy;
    ScrOx = ox + xmod * w;
    ScrOy = oy + ymod * h;
    if (xmod || ymod)
        RebuildMap(screenHexX + xmod, screenHexY + ymod * rowStep);
    return moved;
}

void HexManager::ChangeZoom(int zoom)
{
    // A step of +1 or -1 passes through once. For 0 the loop repeats until the zoom is 1.0 or a
    // limit or blocker stops it.
    for (;;) {
        if (!IsMapLoaded())
            return;
        float& z = GameOpt.SpritesZoom;
        const float minZoom = std::max(GameOpt.SpritesZoomMin, 0.2f);
        const float maxZoom = std::min(GameOpt.SpritesZoomMax, 10.0f);
        if (GameOpt.SpritesZoomMin == GameOpt.SpritesZoomMax)
            return;
        if (zoom == 0 && z == 1.0f)
            return;
        if (zoom > 0 && z >= maxZoom)
            return;
        if (zoom < 0 && z <= minZoom)
            return;
        // A larger zoom shows more of the map, so only then can new hexes off the map or behind
        // blockers come into view.
        const bool widens = zoom > 0 || (zoom == 0 && z < 1.0f);
        if (GameOpt.ScrollCheck && widens) {
            static const int dirs[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                           {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
            for (const auto& d : dirs)
                if (ScrollCheckDir(d[0], d[1]))
                    return;
        }

        const float oldZoom = z;
        const int oldRows = ViewScreenRows();
        const int oldCols = ViewScreenColumns();
        const float w = ZoomStepColumns();
        if (zoom != 0 || z < 1.0f) {
            // One step changes the zoom by 2 / w: with w 20, 1.0 becomes 1.1. On the way back to
            // 1.0 from 0.95 this overshoots to 1.05, and the next pass sets 1.0 exactly.
            z = zoom >= 0 ? (z * w + 2.0f) / w : (z * w - 2.0f) / w;
            if (z < minZoom || z > maxZoom) {
                z = oldZoom;
                return;
            }
        } else {
            z = 1.0f;
        }
        ResizeView();
        RebuildMap(screenHexX, screenHexY);
        // Judged on the new layout, so the step is made first and undone if it fails. Only this
        // step is undone; earlier steps of a return to 1.0 stay.
        if (GameOpt.ScrollCheck && widens && ZoomWidenedPastBlockers(*this, oldRows, oldCols)) {
            z = oldZoom;
            ResizeView();
            RebuildMap(screenHexX, screenHexY);
            return;
        }
        if (zoom != 0 || z == 1.0f)
            return;
    }
}

// Works for hexes outside the view too, and leaves out the scroll offset.
bool HexManager::GetHexCurrentPosition(uint16_t hx, uint16_t hy, int& x, int& y) const
{
    if (!IsMapLoaded() || viewField.empty())
        return false;
    // Relative to the view's first entry, whose hex may lie off the map.
    const ViewField& first = viewField[0];
    int fx, fy, hxPix, hyPix;
    // Both origins are needed because either row may carry the half-hex shift. With hexes 32 wide
    // and rows 12 high on a hexagonal map, from hex (10, 20) to (12, 21) is 400 - 320 = 80 across
    // and 12 down.
    HexPixelOrigin(first.HexX, first.HexY, fx, fy);
    HexPixelOrigin(hx, hy, hxPix, hyPix);
    x = first.ScrX + (hxPix - fx);
    y = first.ScrY + (hyPix - fy);
    return true;
}

bool HexManager::SwitchShowTrack()
{
    showTrack = !showTrack;
    if (!showTrack)
        for (uint8_t& flags : hexFlags)
            flags &= ~kTrack;
    return showTrack;
}

// The flag is read when the trees are refilled, so a filled grid tree keeps its content until the
// next RebuildMap.
bool HexManager::SwitchShowHex()
{
    showHex = !showHex;
    return showHex;
}

// The manager takes over a reference to the critter, given up by RemoveCritter or ClearObjects. A
// critter off the map is ignored and stays with the caller.
void HexManager::AddCritter(CritterCl* crit)
{
    if (!crit || !IsHexOnMap(crit->HexX, crit->HexY))
        return;
    CritterCl* old = GetCritter(crit->Id);
    if (old)
        RemoveCritter(old);
    // A hex holds one critter, so a different one standing there is removed from the map and
    // released.
    CritterCl* there = GetHexCritter(crit->HexX, crit->HexY);
    if (there && there != crit)
        RemoveCritter(there);
    SetHexCritter(crit->HexX, crit->HexY, crit);
    critters.push_back(crit);
    critterById[crit->Id] = crit;
    SpriteInfo* si = SprMngr.GetSpriteInfo(crit->SprId);
    // Wider margins change the whole view; otherwise only the critter's own sprite is new.
    if (si && ProcessHexBorders(si->Width, si->Height))
        RebuildMap(screenHexX, screenHexY);
    else
        PlaceCritterSprite(crit);
}

// A pointer not in the list is ignored without being read. After the call the critter may be gone,
// unless the caller holds its own reference.
void HexManager::RemoveCritter(CritterCl* crit)
{
    auto it = std::find(critters.begin(), critters.end(), crit);
    if (it == critters.end())
        return;
    critters.erase(it);
    critterById.erase(crit->Id);
    if (chosen == crit)
        chosen = nullptr;
    // The sprite is found by the address of the critter's SprId, so this must come before the
    // release.
    mainTree.RemoveByIdPtr(&crit->SprId);
    // The hex is cleared only if it still names this critter; another may have taken the place.
    if (IsHexOnMap(crit->HexX, crit->HexY) && GetHexCritter(crit->HexX, crit->HexY) == crit)
        SetHexCritter(crit->HexX, crit->HexY, nullptr);
    crit->IsNotValid = true;
    crit->Release();
}

CritterCl* HexManager::GetCritter(uint32_t id)
{
    auto found = critterById.find(id);
    return found == critterById.end() ? nullptr : found->second;
}

// The flag answers for empty hexes without a table lookup and guarantees that the find below
// succeeds. The hex must be on the map.
CritterCl* HexManager::GetHexCritter(int hx, int hy) const
{
    if (!HasFlag(hx, hy, kCritter))
        return nullptr;
    return critterAt.find(static_cast<uint32_t>(HexIndex(hx, hy)))->second;
}

// Changes table and flag together, since GetHexCritter reads through the find result on the
// strength of the flag alone. On a map 200 wide, hex (5, 3) has index 3 * 200 + 5 = 605.
void HexManager::SetHexCritter(int hx, int hy, CritterCl* crit)
{
    const auto index = static_cast<uint32_t>(HexIndex(hx, hy));
    if (crit)
        critterAt[index] = crit;
    else
        critterAt.erase(index);
    SetFlag(hx, hy, kCritter, crit != nullptr);
}

const std::vector<ItemCl*>* HexManager::GetHexItems(int hx, int hy) const
{
    if (!HasFlag(hx, hy, kItems))
        return nullptr;
    // The list's address holds while other hexes gain items, because unordered_map does not move
    // its elements when it grows.
    return &itemsAt.find(static_cast<uint32_t>(HexIndex(hx, hy)))->second;
}

CritterCl* HexManager::GetChosen()
{
    // The player's own critter seldom changes: the last one found is asked first.
    if (chosen && chosen->IsChosen())
        return chosen;
    // The remembered critter is asked again on each call, so a change of the chosen one is noticed
    // here. RemoveCritter and ClearObjects reset the pointer before it could dangle.
    chosen = nullptr;
    for (CritterCl* crit : critters)
        if (crit->IsChosen())
            return chosen = crit;
    return nullptr;
}

// The item is owned by the manager until ClearObjects releases it. No sprite is added here, so it
// shows after the next refill of the trees.
ItemCl* HexManager::AddItem(uint32_t id, const ProtoItem* proto, uint16_t hx, uint16_t hy,
                            uint32_t sprId)
{
    if (!IsHexOnMap(hx, hy))
        return nullptr;
    ItemCl* item = new ItemCl();
    item->Id = id;
    item->Proto = proto;
    item->HexX = hx;
    item->HexY = hy;
    item->SprId = sprId;
    items.push_back(item);
    itemsAt[static_cast<uint32_t>(HexIndex(hx, hy))].push_back(item);
    SetFlag(hx, hy, kItems, true);
    if (SpriteInfo* si = SprMngr.GetSpriteInfo(sprId))
        ProcessHexBorders(si->Width, si->Height);
    return item;
}

// x, y probe ahead from the centre while hx, hy stay put; a walk that finishes leaves the centre
// unchanged.
void HexManager::CentreWalk(int& hx, int& hy, int dir1, int dir2, int steps)
{
    int x = hx, y = hy;
    for (int i = 0; i < steps; ++i) {
        if (MoveHexByDir(x, y, AlternateDir(dir1, dir2, i), maxHexX, maxHexY) &&
            !IsScrollBlock(x, y))
            continue;
        // The view would reach the edge or a blocker: pull the centre back for every step left.
        for (int j = i; j < steps; ++j)
            MoveHexByDir(hx, hy, ReverseDir(AlternateDir(dir1, dir2, j)), maxHexX, maxHexY);
        return;
    }
}
