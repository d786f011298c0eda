// The engine's hex manager: the loaded map's hex field, the view onto it, scrolling and zoom,
// the map's critters and items, and the sprite trees the map pass draws.
//
// Glossary
//   Field             one hex cell: its tile and roof lists (TileEntry), over the map's
//                     TileStore; what else a hex holds (scroll block, track mark, critter,
//                     items) lives in per-map arrays and tables, read by hex
//   TileStore         the entries of all the map's tile and roof lists: one block made at load
//                     for what the map file gives, further blocks for lists grown later
//   ViewField         one entry of the view: the hex it shows (may lie off the map) and its
//                     screen position in map pixels (top-left corner of the hex box)
//   view field        rows of `wVisible` entries: `hTop` margin rows, the R x C screen area,
//                     `hBottom` margin rows; in a row `wLeft` + 1 entries precede the screen area
//                     (screen area row r, column c: index (hTop + r) * wVisible + wLeft + c + 1)
//   screen hex        the hex the view was last built on (RebuildMap's centre)
//   ScrOx, ScrOy      scroll offset in map pixels, added to every screen position
//   map pixels        a screen position divided by `GameOpt.SpritesZoom` gives a real pixel
//   trees             tiles, main (items and critters), roofs, and the hex-grid overlay
//   RebuildMap        lays the view out around a hex and marks the trees stale; only hexes in
//                     the view field reach the trees, so drawing follows the view, not the map
//   RefreshTrees      refills stale trees from the view; every reader of a tree calls it first,
//                     so the rebuilds asked for while a map loads cost one refill
//   FindSetCenter     centres the view on a hex: rebuild there, adjust (AdjustViewCentre, with
//                     ScrollCheck on), rebuild at the adjusted hex
//   ScrollCheckDir    true when scrolling one hex in (xmod, ymod) would bring a leading corner
//                     cell of the screen area onto a hex off the map or scroll-blocked
//   ChangeZoom        +1 / -1 one zoom step, 0 back to 1.0
//   Product operations (drossmoor/view_fit.cpp): AdjustViewCentre, HasBlockedViewBand, ViewFits,
//   CountFreeSteps, StepHex, FindBlockerBoxCentre, FitZoomOnMapEntry
#pragma once

#include "engine/path_search.h"
#include "engine/sprites.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class AnyFrames;
class CritterCl;
class ItemCl;
struct MapData;
struct ProtoItem;
struct RenderTarget;
struct SpriteInfo;
struct Texture;

// The cell and its entries are laid out as plugins/davuzad.h publishes them (packed to 4 bytes,
// so a 64-bit map of a million hexes does not pay for padding).
#pragma pack(push, 4)
// A tile or roof of a hex. `Anim` is the frame set a plug-in placed there (Field_ChangeTile):
// when set, the trees show its first frame from the next RebuildMap on; otherwise `SprId`.
struct TileEntry {
    uint32_t SprId = 0;
    short OffsX = 0;
    short OffsY = 0;
    uint8_t Layer = 0;
    AnyFrames* Anim = nullptr;
};

// A hex cell: `TileCount` entries from `Tiles`, `RoofCount` from `Roofs` (null when empty). A
// list has room for its count rounded up to a power of two; HexManager::AddTile grows it.
struct Field {
    TileEntry* Tiles = nullptr;
    TileEntry* Roofs = nullptr;
    uint16_t TileCount = 0;
    uint16_t RoofCount = 0;
};
#pragma pack(pop)

// Entries of the tile and roof lists of one map. A block is never freed or reused before
// Clear, so an entry a list left behind when it grew still belongs to the map.
class TileStore {
public:
    // `count` zero-filled entries; one block of exactly that size when `own` is set.
    TileEntry* Take(size_t count, bool own = false);
    void Clear();

private:
    std::vector<std::unique_ptr<TileEntry[]>> blocks;
    TileEntry* spare = nullptr;  // the rest of the last shared block
    size_t spareLeft = 0;
};

struct ViewField {
    int HexX = 0, HexY = 0;
    int ScrX = 0, ScrY = 0;
    float ScrXf = 0.0f, ScrYf = 0.0f;
};

class HexManager {
public:
    HexManager();
    ~HexManager();
    HexManager(const HexManager&) = delete;
    HexManager& operator=(const HexManager&) = delete;

    // Map. `artIds[i]` is the sprite id of the map's art name i (0: no picture).
    bool LoadMap(const MapData& map, const std::vector<uint32_t>& artIds);
    void UnloadMap();
    bool IsMapLoaded() const { return !hexField.empty(); }
    uint32_t GetCurMapId() const { return curMapId; }
    uint16_t GetMaxHexX() const { return maxHexX; }
    uint16_t GetMaxHexY() const { return maxHexY; }
    bool IsHexOnMap(int hx, int hy) const
    {
        return hx >= 0 && hy >= 0 && hx < maxHexX && hy < maxHexY;
    }
    // The hex's cell, for a hex on the map.
    Field& GetField(int hx, int hy) { return hexField[HexIndex(hx, hy)]; }
    // Appends a zero-filled entry to the cell's tile or roof list and returns it; null when the
    // cell is not one of this map's or the list holds kMaxTileEntries. Entries of the list move
    // when it outgrows its room: an address taken earlier stays valid only until it next grows.
    TileEntry* AddTile(Field& cell, bool roof);
    // Whether the address is one of this map's cells (not only inside the cell array).
    bool OwnsCell(const Field* cell) const
    {
        const auto at = reinterpret_cast<uintptr_t>(cell);
        const auto first = reinterpret_cast<uintptr_t>(hexField.data());
        return at >= first && at < first + hexField.size() * sizeof(Field) &&
               (at - first) % sizeof(Field) == 0;
    }
    // The live hex manager whose map holds the cell, or null.
    static HexManager* FindCellOwner(const Field* cell);
    static constexpr uint16_t kMaxTileEntries = 0xFFFF;
    bool IsScrollBlock(int hx, int hy) const { return HasFlag(hx, hy, kScrollBlock); }
    void SetScrollBlock(int hx, int hy, bool on) { SetFlag(hx, hy, kScrollBlock, on); }
    // A path-track mark, kept while the track display is on.
    bool IsTrack(int hx, int hy) const { return HasFlag(hx, hy, kTrack); }
    void SetTrack(int hx, int hy, bool on) { SetFlag(hx, hy, kTrack, on); }
    // The critter standing on a hex of the map, or null.
    CritterCl* GetHexCritter(int hx, int hy) const;

    // View.
    // The view's cells at most: 7680 x 4320 real pixels at the engine's widest zoom (10) with
    // the usual hexes fit; smaller hexes or larger windows lower the zoom instead.
    static constexpr uint64_t kMaxViewCells = 9000000;
    void ResizeView();
    void InitView(int cx, int cy);
    void RebuildMap(int cx, int cy);
    void FindSetCenter(int cx, int cy);
    bool ScrollCheckDir(int xmod, int ymod);
    bool ScrollCheck(int xmod, int ymod);
    // One frame of scrolling at time `tick` (ms); true when the view moved.
    bool Scroll(uint32_t tick);
    void ChangeZoom(int zoom);
    bool GetHexCurrentPosition(uint16_t hx, uint16_t hy, int& x, int& y) const;
    bool HasViewField() const { return !viewField.empty(); }
    int GetScreenHexX() const { return screenHexX; }
    int GetScreenHexY() const { return screenHexY; }
    const std::vector<ViewField>& GetViewField() const { return viewField; }
    int GetViewWidth() const { return wVisible; }
    int GetViewHeight() const { return hVisible; }
    int GetMarginTop() const { return hTop; }
    int GetMarginLeft() const { return wLeft; }
    // Widens the margins so a sprite of w x h map pixels standing on a hex just outside the
    // screen area still reaches the trees; when they grow it resizes the view and returns true.
    bool ProcessHexBorders(int w, int h);
    bool SwitchShowHex();
    bool IsShowHex() const { return showHex; }
    // The path-track display; turning it off clears the marks.
    bool SwitchShowTrack();
    bool IsShowTrack() const { return showTrack; }

    // Critters and items.
    void AddCritter(CritterCl* crit);
    void RemoveCritter(CritterCl* crit);
    CritterCl* GetCritter(uint32_t id);
    CritterCl* GetChosen();
    const std::vector<CritterCl*>& GetCritters() const { return critters; }
    ItemCl* AddItem(uint32_t id, const ProtoItem* proto, uint16_t hx, uint16_t hy, uint32_t sprId);
    const std::vector<ItemCl*>& GetItems() const { return items; }

    // Drawing (engine/render/map_draw.cpp): the trees into the map target, then the target to
    // the current target; in map pixels (the sprite manager's map mode).
    bool DrawMap();
    // The map target, at the real size with a depth-stencil buffer; made with the hex field (or
    // at the first draw when the sprite manager came later). False while it cannot be made.
    bool EnsureMapTarget();
    RenderTarget* GetMapTarget() { return rtMap.get(); }
    // Sprites the last DrawMap drew, over all its trees.
    int GetDrawnSprites() const { return drawnSprites; }
    // Draws the sprites of a tree whose draw order lies in [minOrder, maxOrder], collecting
    // contours when asked; returns the number drawn.
    int DrawSprites(Sprites& tree, bool collectContours, int minOrder, int maxOrder);
    // The contour of one sprite at (x, y) map pixels; true in every case. Collected outlines are
    // drawn into the contour target by DrawContours, after the trees.
    bool CollectContour(int x, int y, const SpriteInfo* si, const Sprite& spr);
    void DrawContours();
    Sprites& GetDrawTree()
    {
        RefreshTrees();
        return mainTree;
    }
    Sprites& GetTilesTree()
    {
        RefreshTrees();
        return tilesTree;
    }
    Sprites& GetRoofTree()
    {
        RefreshTrees();
        return roofTree;
    }
    Sprites& GetGridTree()
    {
        RefreshTrees();
        return gridTree;
    }
    void RefreshTrees();
    int TreeFillCount = 0;  // refills of the trees from the whole view
    // Sprite ids of the grid overlay's outline and corner marker (0: none yet).
    uint32_t hexOutlineSprId = 0;
    uint32_t cornerMarkerSprId = 0;

    int ScrOx = 0;
    int ScrOy = 0;

    // Where the map pass draws a sprite's picture: its top-left corner in map pixels, with the
    // scroll offset (engine/render/map_draw.cpp).
    void SpriteTopLeft(const Sprite& spr, const SpriteInfo& si, int& x, int& y) const;
    // Pixel lookups and the hex cursor (engine/hex_cursor.cpp). Points are real pixels: a map
    // position divided by `GameOpt.SpritesZoom`.
    bool GetHexPixel(int x, int y, uint16_t& hx, uint16_t& hy);
    // With `filter`, dead critters are left out.
    CritterCl* GetCritterPixel(int x, int y, bool filter);
    // The item or critter drawn topmost under the point; the other stays null.
    void GetSmthPixel(int x, int y, ItemCl*& item, CritterCl*& crit);
    // Moves the hex cursor to the hex under the point and counts the chosen critter's steps to
    // it; without `force` the count is kept while the hex stays the same; no hex there: no change.
    void SetCursorPos(int x, int y, bool showSteps, bool force);
    // Steps of the shortest walk from one hex to another around other critters; empty when none.
    std::vector<std::pair<uint16_t, uint16_t>> FindPath(uint16_t fromX, uint16_t fromY,
                                                        uint16_t toX, uint16_t toY);
    // The length of that walk without the walk itself (allocates nothing); -1 when none, 0 for
    // the same hex.
    int CountSteps(uint16_t fromX, uint16_t fromY, uint16_t toX, uint16_t toY);
    // A critter steps onto a free neighbouring hex; the trees follow.
    bool TransitCritter(CritterCl* crit, uint16_t hx, uint16_t hy);
    bool CursorVisible = false;  // the map pass draws the hex cursor while set
    uint16_t CursorHexX = 0, CursorHexY = 0;
    int CursorSteps = -1;  // -1: no walk reaches the cursor's hex
    bool CursorShowSteps = false;
    int CursorSetCount = 0;  // recomputations of the step count

    // Product operations.
    void AdjustViewCentre(int hx, int hy, int& ox, int& oy);
    bool HasBlockedViewBand(int rowBand, int colBand);
    bool ViewFits(int cx, int cy, int ex, int ey);
    int CountFreeSteps(int hx, int hy, int dir1, int dir2, int limit);
    void StepHex(int& hx, int& hy, int dir1, int dir2, int steps);
    bool FindBlockerBoxCentre(int hx, int hy, int& ox, int& oy);
    bool FitZoomOnMapEntry(int hx, int hy);

private:
    // Per-hex marks; kCritter and kItems say the hex has an entry in critterAt / itemsAt.
    enum : uint8_t { kScrollBlock = 1, kTrack = 2, kCritter = 4, kItems = 8 };
    size_t HexIndex(int hx, int hy) const { return static_cast<size_t>(hy) * maxHexX + hx; }
    bool HasFlag(int hx, int hy, uint8_t flag) const { return hexFlags[HexIndex(hx, hy)] & flag; }
    void SetFlag(int hx, int hy, uint8_t flag, bool on)
    {
        uint8_t& flags = hexFlags[HexIndex(hx, hy)];
        flags = on ? flags | flag : flags & ~flag;
    }
    void SetHexCritter(int hx, int hy, CritterCl* crit);
    // The items lying on a hex, in the order added; null when none.
    const std::vector<ItemCl*>* GetHexItems(int hx, int hy) const;
    void FillTiles(const MapData& map, const std::vector<uint32_t>& artIds);
    bool IsBlockedForWalk(int hx, int hy) const { return HasFlag(hx, hy, kCritter); }
    void CentreWalk(int& hx, int& hy, int dir1, int dir2, int steps);
    bool SpriteCovers(const Sprite& spr, float mx, float my);
    void AddFieldSprites(const ViewField& vf);
    void AddCritterSprite(const ViewField& vf, CritterCl* crit, bool inOrder);
    // The view entry that shows the hex, or null when the hex lies outside the view.
    const ViewField* FindViewField(int hx, int hy) const;
    // Puts a critter's sprite where a refill would, or leaves that to a pending refill.
    void PlaceCritterSprite(CritterCl* crit);
    void ClearObjects();

    std::vector<Field> hexField;
    std::vector<uint8_t> hexFlags;
    TileStore tileStore;
    std::unordered_map<uint32_t, CritterCl*> critterAt;          // by hex index
    std::unordered_map<uint32_t, std::vector<ItemCl*>> itemsAt;  // by hex index
    uint16_t maxHexX = 0, maxHexY = 0;
    uint32_t curMapId = 0;
    std::vector<ViewField> viewField;
    int wVisible = 0, hVisible = 0;
    int hTop = 3, hBottom = 5, wLeft = 2, wRight = 2;
    int screenHexX = 0, screenHexY = 0;
    bool cursorPlaced = false;
    bool treesStale = false;
    uint32_t viewSerial = 0;       // layouts of the view so far
    uint32_t treesViewSerial = 0;  // the layout the trees were filled from
    bool showHex = false;
    bool showTrack = false;
    uint32_t lastScrollTick = 0;
    int drawnSprites = 0;
    // Where this frame's contours went (real pixels); empty when none did.
    int contourL = 0, contourT = 0, contourR = 0, contourB = 0;
    struct PendingContour {
        Texture* Surface;
        float L, T, R, B;      // real pixels
        float U0, V0, U1, V1;  // texture place, one texel wider than the sprite's
        uint32_t Color;
        float Border[4];  // the sprite's own place in its page
    };
    std::vector<PendingContour> pendingContours;

    Sprites tilesTree, mainTree, roofTree, gridTree;
    std::vector<CritterCl*> critters;
    std::unordered_map<uint32_t, CritterCl*> critterById;
    CritterCl* chosen = nullptr;  // GetChosen's last answer, one of `critters`
    std::vector<ItemCl*> items;
    std::vector<std::unique_ptr<ProtoItem>> protos;
    std::unordered_map<uint32_t, ProtoItem*> protoByKey;  // proto id << 8 | item type
    std::unique_ptr<RenderTarget> rtMap;
    PathSearch paths;  // the map pass draws here, at the real size
};
