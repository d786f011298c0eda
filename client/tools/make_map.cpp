// Writes a map file of the stand-in's format (client/docs/map-format.md) for demos and
// benchmarks: grass and dirt tiles on every hex, a ring of scroll blockers drawn as wall, some
// items, the player's critter in the middle and a few others around it.
//
//   drossmoor_make_map OUT WIDTH HEIGHT INSET [MAP_ID]
//
// INSET is the distance of the blocker ring from the map's edges (0: no ring).
#include "sample_map.h"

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
    MapData map =
        MakeSampleMap(width, height, inset,
                      argc > 5 ? static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 1);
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
