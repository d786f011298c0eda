// Items on the map: the prototype that gives their kind and picture, and each item.
//
// Glossary
//   ProtoItem       a kind of item: number, item type (ITEM_TYPE_*), its map picture
//   ItemCl          one item on a hex: prototype, picture, reference count, and the mark that it
//                   is no longer valid (the hex manager dropped it, a script may still hold it)
//   ItemCl::AddRef/Release   the reference count; the hex manager's list holds one
#pragma once

#include <cstdint>

constexpr int ITEM_TYPE_NONE = 0;
constexpr int ITEM_TYPE_ARMOR = 1;
constexpr int ITEM_TYPE_DRUG = 2;
constexpr int ITEM_TYPE_WEAPON = 3;
constexpr int ITEM_TYPE_AMMO = 4;
constexpr int ITEM_TYPE_MISC = 5;
constexpr int ITEM_TYPE_KEY = 7;
constexpr int ITEM_TYPE_CONTAINER = 8;
constexpr int ITEM_TYPE_DOOR = 9;
constexpr int ITEM_TYPE_GRID = 10;     // exit grids: scenery
constexpr int ITEM_TYPE_GENERIC = 11;  // other scenery
constexpr int ITEM_TYPE_WALL = 12;

struct ProtoItem {
    uint16_t ProtoId = 0;
    uint8_t Type = ITEM_TYPE_NONE;
};

class ItemCl {
public:
    uint32_t Id = 0;
    const ProtoItem* Proto = nullptr;
    uint16_t HexX = 0, HexY = 0;
    uint32_t SprId = 0;
    short SprOx = 0, SprOy = 0;
    uint8_t Alpha = 0xFF;
    bool SprDrawValid = false;
    int RefCounter = 1;
    bool IsNotValid = false;

    int GetType() const { return Proto ? Proto->Type : ITEM_TYPE_NONE; }
    bool IsScenery() const { return GetType() == ITEM_TYPE_GRID || GetType() == ITEM_TYPE_GENERIC; }
    bool IsWall() const { return GetType() == ITEM_TYPE_WALL; }
    void AddRef() { ++RefCounter; }
    void Release()
    {
        if (--RefCounter <= 0)
            delete this;
    }
};
