// Entering a map through the client's handlers: the load, the critters one by one as the server
// sends them, and the first frame that shows the map.
//
//   enter_bench WIDTH HEIGHT UISCALE SIDE ITEMS CRITTERS
//                  the client in the current folder at WIDTH x HEIGHT real pixels; the sample
//                  map of SIDE x SIDE hexes with its items replaced by ITEMS items and CRITTERS
//                  critters spread over the map (the player's own in the middle)
// Prints one line: real size, side, items, critters, ms_load, ms_critters, ms_first_frame,
// ms_total.
#include "drossmoor/options.h"
#include "engine/client.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "bench_screen.h"
#include "sample_map.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double Ms(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
}

// Hexes in a fixed scattered order (a multiplicative step modulo the hex count), each used once.
MapData MakeCrowdedMap(int side, int items, int critters)
{
    MapData map = MakeSampleMap(side, side, 0, 1);
    const uint32_t hexes = static_cast<uint32_t>(side) * side;
    const MapItem crate = map.Items.empty() ? MapItem{} : map.Items.front();
    const MapCritter player = map.Critters.front();
    const MapCritter villager = map.Critters.back();
    map.Items.clear();
    map.Critters = {player};
    const uint32_t playerHex = player.Y * static_cast<uint32_t>(side) + player.X;
    uint32_t at = 0;
    for (int i = 0; i < items; ++i) {
        at = (at + 7919u) % hexes;
        MapItem item = crate;
        item.Id = 100000u + static_cast<uint32_t>(i);
        item.ProtoId = static_cast<uint16_t>(1 + i % 50);
        item.X = static_cast<uint16_t>(at % side);
        item.Y = static_cast<uint16_t>(at / side);
        map.Items.push_back(item);
    }
    for (int i = 0; i < critters; ++i) {
        at = (at + 104729u) % hexes;
        if (at == playerHex)
            continue;
        MapCritter critter = villager;
        critter.Id = 2u + static_cast<uint32_t>(i);
        critter.X = static_cast<uint16_t>(at % side);
        critter.Y = static_cast<uint16_t>(at / side);
        map.Critters.push_back(critter);
    }
    return map;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: enter_bench WIDTH HEIGHT UISCALE SIDE ITEMS CRITTERS\n");
        return 2;
    }
    const int side = std::atoi(argv[4]), items = std::atoi(argv[5]), critters = std::atoi(argv[6]);
    if (!SetBenchScreen(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])) ||
        side < 16 || side > MAX_MAP_SIDE || items < 0 || critters < 0)
        return 2;
    DAClient client;
    if (!client.Init())
        return 1;
    const MapData map = MakeCrowdedMap(side, items, critters);

    const auto start = std::chrono::steady_clock::now();
    client.Net_OnLoadMap(map);
    const double load = Ms(start);
    for (const MapCritter& critter : map.Critters)
        client.Net_OnAddCritter(critter);
    const double added = Ms(start);
    client.DrawFrame();
    const double total = Ms(start);
    std::printf("enter real=%dx%d side=%d items=%zu critters=%zu ms_load=%.1f ms_critters=%.1f "
                "ms_first_frame=%.1f ms_total=%.1f\n",
                RealScreenWidth, RealScreenHeight, side, client.HexMngr.GetItems().size(),
                client.HexMngr.GetCritters().size(), load, added - load, total - added, total);
    client.Finish();
    return 0;
}
