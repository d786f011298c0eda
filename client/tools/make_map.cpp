// Writes a map file of the stand-in's format (client/docs/map-format.md) for demos and
// benchmarks: grass and dirt tiles on every hex, a ring of scroll blockers drawn as wall, some
// items, the player's critter in the middle and a few others around it.
//
//   drossmoor_make_map OUT WIDTH HEIGHT INSET [MAP_ID]
//
// INSET is the distance of the blocker ring from the map's edges (0: no ring).
#include "critter.h"
#include "map_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s OUT WIDTH HEIGHT INSET [MAP_ID]\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int inset = std::atoi(argv[4]);
    if (width < 8 || height < 8 || width > MAX_MAP_SIDE || height > MAX_MAP_SIDE || inset < 0 ||
        2 * inset + 4 > std::min(width, height)) {
        std::fprintf(stderr, "WIDTH and HEIGHT must be 8 to %d, INSET leave room inside\n",
                     MAX_MAP_SIDE);
        return 2;
    }
    MapData map;
    map.MapId = argc > 5 ? static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 1;
    map.Width = static_cast<uint16_t>(width);
    map.Height = static_cast<uint16_t>(height);
    enum Art : uint16_t { Grass, GrassDark, Dirt, Wall, Player, Other, Crate };
    map.Art = {"#FF4F7A3A",       "#FF45703A",       "#FF7A6444",      "#FF6E6E78",
               "#FFE8C040/24x44", "#FF5A8CE0/22x40", "#FFB0603A/18x14"};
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
            const uint32_t hash =
                static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            const unsigned noise = (hash >> 7) % 13;
            tile.Art = onRing(x, y) ? Wall : noise < 2 ? Dirt : (x + y) % 2 ? Grass : GrassDark;
            map.Tiles.push_back(tile);
            if (onRing(x, y))
                map.Blockers.push_back(static_cast<uint32_t>(y * width + x));
        }
    uint32_t itemId = 1000;
    for (int y = inset + 3; y < height - inset - 3; y += 9)
        for (int x = inset + 3 + (y / 9) % 5; x < width - inset - 3; x += 11) {
            MapItem item;
            item.Id = itemId++;
            item.ProtoId = 1;
            item.Type = 5;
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
        map.Critters.push_back(other);
    }
    std::vector<uint8_t> bytes = EncodeMap(map);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d x %d hexes, %zu bytes\n", argv[1], width, height, bytes.size());
    return 0;
}
