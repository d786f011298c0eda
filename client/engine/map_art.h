// Pictures for the art names of a map file (client/docs/map-format.md).
//
// Glossary
//   LoadMapArt        one sprite id per art name (0: none, logged); each name is made once
//   "#AARRGGBB"       a hex tile of that colour, `MapHexWidth` x `MapHexHeight`, darker rim
//   "#AARRGGBB/WxH"   a standing figure of that colour, W x H pixels (1 to 512 each)
//   MakeHexSprite     a hex of one colour, filled or only its rim (the grid overlay)
// Other names are image files under data\art\tiles\ (SpriteManager::LoadAnimation), the first
// frame of each.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Names already made, with their sprite ids; valid while the sprite manager that made them is.
using MapArtCache = std::map<std::string, uint32_t>;
std::vector<uint32_t> LoadMapArt(const std::vector<std::string>& names, MapArtCache& cache);
uint32_t MakeHexSprite(uint32_t color, bool rimOnly);
