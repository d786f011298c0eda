// The stand-in's map files (".dmap", path type PT_MAPS): decoding, encoding and loading through
// the file manager. The format is described in client/docs/map-format.md.
//
// Glossary
//   MapData        a decoded map: id, size, art names, tiles and roofs, scroll blockers, items,
//                  critters (at most one marked as the player's own)
//   DecodeMap      bytes -> MapData; false with a one-line reason for any malformed file
//   EncodeMap      MapData -> bytes (tools and tests write maps with it)
//   LoadMapFile    reads "<name>.dmap" through the file manager and decodes it; a failure is
//                  logged under "LoadMapFile" and leaves `out` untouched
//   MAX_MAP_SIDE   the largest width or height in hexes
//   MAX_CRITTER_DISTANCE  the largest look distance or weapon range a critter may have, hexes
#pragma once

#include "engine/critter.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t MAX_MAP_SIDE = 1000;
// Version 2 adds each critter's look distance, weapon range and group; version 1 files still
// load, their critters with the defaults.
constexpr uint16_t MAP_FORMAT_VERSION = 2;
constexpr uint16_t MAX_CRITTER_DISTANCE = 1000;
constexpr uint16_t NO_ART = 0xFFFF;

struct MapTile {
    uint16_t X = 0, Y = 0;
    uint16_t Art = 0;
    uint8_t Layer = 0;
    bool Roof = false;
    int16_t OffsX = 0, OffsY = 0;
};

struct MapItem {
    uint32_t Id = 0;
    uint16_t ProtoId = 0;
    uint8_t Type = 0;
    uint16_t X = 0, Y = 0;
    uint16_t Art = NO_ART;
};

struct MapCritter {
    uint32_t Id = 0;
    uint16_t X = 0, Y = 0;
    uint8_t Dir = 0;
    uint32_t Flags = 0;
    uint16_t Art = NO_ART;
    uint16_t LookDistance = DEFAULT_LOOK_DISTANCE;  // hexes
    uint16_t WeaponRange = DEFAULT_WEAPON_RANGE;    // hexes, of its active weapon
    uint32_t Group = 0;                             // 0: in no group
    std::string Name;
};

struct MapData {
    uint32_t MapId = 0;
    uint16_t Width = 0, Height = 0;
    std::vector<std::string> Art;
    std::vector<MapTile> Tiles;
    std::vector<uint32_t> Blockers;  // hex index y * Width + x
    std::vector<MapItem> Items;
    std::vector<MapCritter> Critters;
};

bool DecodeMap(const uint8_t* bytes, size_t size, MapData& out, std::string& reason);
std::vector<uint8_t> EncodeMap(const MapData& map);
bool LoadMapFile(const std::string& name, MapData& out);
