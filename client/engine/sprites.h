// The map's sprite trees: what the hex manager draws, ordered by draw order.
//
// Glossary
//   Sprite          one entry: where it stands (hex, screen position in map pixels, the bottom
//                   centre of its picture), what it shows (sprite id, or the id behind PSprId),
//                   optional extra offsets, alpha and effect that the owner keeps updating, its
//                   contour, and the flag (`ValidCallback`) the tree sets while it holds it
//   Sprites         one tree; entries keep their address while they are in it
//   Sprites::AddSprite     appends (used while the hex manager rebuilds; sort with SortByOrder)
//   Sprites::InsertSprite  inserts at its place in the order (plug-ins use this)
//   draw order      DRAW_ORDER_FLAT..DRAW_ORDER_FLAT_END draw under everything on the map;
//                   the order inside a tree is: hex row, hex column, draw order, insertion
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Effect;

constexpr int DRAW_ORDER_FLAT = 0;
constexpr int DRAW_ORDER_FLAT_END = 9;
constexpr int DRAW_ORDER_ITEM = 10;
constexpr int DRAW_ORDER_CRITTER = 20;
constexpr int DRAW_ORDER_LAST = 30;

// Contour types of a sprite (0: none).
constexpr int CONTOUR_NONE = 0;
constexpr int CONTOUR_CUSTOM = 1;

struct Sprite {
    int DrawOrder = 0;
    int HexX = 0, HexY = 0;
    int CutType = 0;
    int ScrX = 0, ScrY = 0;  // map pixels, without the scroll offset
    uint32_t SprId = 0;
    uint32_t* PSprId = nullptr;  // when set, the id shown is *PSprId
    short* OffsX = nullptr;      // optional extra offsets, map pixels
    short* OffsY = nullptr;
    uint8_t* Alpha = nullptr;
    Effect** DrawEffect = nullptr;
    bool* ValidCallback = nullptr;
    int ContourType = CONTOUR_NONE;
    uint32_t ContourColor = 0;
    uint32_t Color = 0;
    uint32_t Serial = 0;  // insertion order, the last key of the order

    uint32_t Id() const { return PSprId ? *PSprId : SprId; }
};

class Sprites {
public:
    Sprites() = default;
    Sprites(const Sprites&) = delete;
    Sprites& operator=(const Sprites&) = delete;
    ~Sprites();

    Sprite& AddSprite(int drawOrder, int hx, int hy, int cut, int x, int y, uint32_t id,
                      uint32_t* idPtr, short* ox, short* oy, uint8_t* alpha, Effect** effect,
                      bool* callback);
    Sprite& InsertSprite(int drawOrder, int hx, int hy, int cut, int x, int y, uint32_t id,
                         uint32_t* idPtr, short* ox, short* oy, uint8_t* alpha, Effect** effect,
                         bool* callback);
    void SortByOrder();
    // Drops every entry, clearing each one's valid flag.
    void Clear();
    // Drops the entries whose sprite id pointer is `idPtr` (an object leaving the map).
    void RemoveByIdPtr(const uint32_t* idPtr);

    size_t Size() const { return entries.size(); }
    Sprite& operator[](size_t i) { return *entries[i]; }
    const Sprite& operator[](size_t i) const { return *entries[i]; }

private:
    Sprite& Make(int drawOrder, int hx, int hy, int cut, int x, int y, uint32_t id, uint32_t* idPtr,
                 short* ox, short* oy, uint8_t* alpha, Effect** effect, bool* callback);
    std::vector<std::unique_ptr<Sprite>> entries;
    uint32_t serial = 0;
};
