// The client's critters: the player's own and the others on the map.
//
// Glossary
//   CritterCl            one critter: id, hex, direction, name, flags, the picture it shows
//                        (`SprId`: a 2D sprite, or one rendered from a 3D model), its contour,
//                        its look distance, weapon range and group
//   CritterCl::IsChosen  the player's own critter (FCRIT_CHOSEN)
//   SprDrawValid         set by the sprite tree while the critter's sprite is in it
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t FCRIT_PLAYER = 0x00010000;  // a player's critter, not an NPC
constexpr uint32_t FCRIT_CHOSEN = 0x00100000;  // the player's own critter
constexpr uint32_t FCRIT_DEAD = 0x00000002;
// Hexes, for critters whose map record gives none.
constexpr int DEFAULT_LOOK_DISTANCE = 20;
constexpr int DEFAULT_WEAPON_RANGE = 10;

constexpr uint32_t FCRIT_NO_AIM = 0x00000100;  // a critter type without body parts to aim at

class CritterCl {
public:
    uint32_t Id = 0;
    uint16_t HexX = 0, HexY = 0;
    uint8_t Dir = 0;
    std::string Name;
    uint32_t Flags = 0;
    int LookDistance = DEFAULT_LOOK_DISTANCE;  // hexes; the look border's ring
    int WeaponRange = DEFAULT_WEAPON_RANGE;    // hexes, of its active weapon; the shoot border's
    uint32_t Group = 0;    // 0: in no group; the player's group is its own critter's
    uint32_t SprId = 0;  // what the sprite tree shows; updated in place
    int ContourType = 0;
    uint32_t ContourColor = 0xFFFFFF00;
    short SprOx = 0, SprOy = 0;  // extra draw offsets, map pixels
    uint8_t Alpha = 0xFF;
    bool SprDrawValid = false;
    // Times the script-side handle holds; the hex manager's own list holds one.
    int RefCounter = 1;
    bool IsNotValid = false;

    bool IsChosen() const { return (Flags & FCRIT_CHOSEN) != 0; }
    bool IsPlayer() const { return (Flags & FCRIT_PLAYER) != 0; }
    bool IsDead() const { return (Flags & FCRIT_DEAD) != 0; }
    bool IsCanAim() const { return (Flags & FCRIT_NO_AIM) == 0; }
    void AddRef() { ++RefCounter; }
    void Release()
    {
        if (--RefCounter <= 0)
            delete this;
    }
};
