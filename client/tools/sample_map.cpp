/*
 * Fills a MapData in memory from nothing but its four arguments, so equal arguments give an equal
 * map. One row-by-row pass over the hexes makes the tiles and the ring's blockers together, and
 * later passes add crates and critters. Everything drawn refers to its picture by an index into
 * the art list set up first.
 */
#include "sample_map.h"

#include "engine/critter.h"
#include "engine/item.h"

#include <cstdint>

MapData MakeSampleMap(int width, int height, int inset, uint32_t mapId)
{
    MapData map;
    map.MapId = mapId;
    map.Width = static_cast<uint16_t>(width);
    map.Height = static_cast<uint16_t>(height);
    // The enumerators are indices into the Art list below, so both must keep the same order: Dirt
    // is 2 and picks the third string.
    enum Art : uint16_t { Grass, GrassDark, Dirt, Wall, Player, Other, Crate };
    map.Art = {"#FF4F7A3A",       "#FF45703A",       "#FF7A6444",      "#FF6E6E78",
               "#FFE8C040/24x44", "#FF5A8CE0/22x40", "#FFB0603A/18x14"};
    // The far sides are counted from the last hex: a width of 80 with inset 5 puts the columns at
    // 5 and 74.
    auto onRing = [&](int x, int y) {
        if (inset == 0)
            return false;
        const int x0 = inset, y0 = inset, x1 = width - 1 - inset, y1 = height - 1 - inset;
        bool column = (x == x0 || x == x1) && y >= y0 && y <= y1;
        bool row = (y == y0 || y == y1) && x >= x0 && x <= x1;
        return column || row;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            MapTile tile;
            tile.X = static_cast<uint16_t>(x);
            tile.Y = static_cast<uint16_t>(y);
            // Unsigned arithmetic makes overflow wrap, so the pattern repeats on each run. Hex (0,
            // 0) hashes to 0, giving noise 0 and dirt; (1, 0) gives noise 8 and, its sum being
            // odd, Grass.
            const uint32_t hash =
                static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            const unsigned noise = (hash >> 7) % 13;
            tile.Art = onRing(x, y) ? Wall : noise < 2 ? Dirt : (x + y) % 2 ? Grass : GrassDark;
            map.Tiles.push_back(tile);
            if (onRing(x, y))
                map.Blockers.push_back(static_cast<uint32_t>(y * width + x));
        }
    uint32_t itemId = 1000;
    // Crates stay at least three hexes inside the ring's lines. Each row starts one hex further
    // right than the last, and after five rows the shift returns to 0.
    for (int y = inset + 3; y < height - inset - 3; y += 9)
        for (int x = inset + 3 + (y / 9) % 5; x < width - inset - 3; x += 11) {
            MapItem item;
            item.Id = itemId++;
            item.ProtoId = 1;
            item.Type = ITEM_TYPE_MISC;
            item.X = static_cast<uint16_t>(x);
            item.Y = static_cast<uint16_t>(y);
            item.Art = Crate;
            map.Items.push_back(item);
        }
    MapCritter player;
    player.Id = 1;
    player.X = static_cast<uint16_t>(width / 2);
    player.Y = static_cast<uint16_t>(height / 2);
    player.Dir = 2;
    player.Flags = FCRIT_CHOSEN | FCRIT_PLAYER;
    player.Art = Player;
    player.LookDistance = 12;
    player.WeaponRange = 7;
    player.Group = 1;
    player.Name = "Wanderer";
    map.Critters.push_back(player);
    const int around[4][2] = {{-6, -4}, {5, -6}, {7, 5}, {-4, 8}};
    uint32_t critterId = 2;
    for (const auto& d : around) {
        MapCritter other;
        other.Id = critterId++;
        other.X = static_cast<uint16_t>(width / 2 + d[0]);
        other.Y = static_cast<uint16_t>(height / 2 + d[1]);
        other.Art = Other;
        other.Name = "Villager";
        // critterId has already moved on here, so ids 2, 3, 4 and 5 get groups 1, 0, 1 and 0.
        other.Group = critterId % 2;  // two of them travel with the player
        map.Critters.push_back(other);
    }
    return map;
}
