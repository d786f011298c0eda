// The hex cursor over a large map: each move to another hex recomputes the step count from the
// player's critter. Counts the heap allocations of the moves (this program's operator new counts
// every one) and times them.
//
//   cursor_bench SIDE MOVES
//                  the sample map of SIDE x SIDE hexes at 2560 x 1440 real pixels, the view on
//                  the player's critter in the middle, a ring of critters walling in one hex; the
//                  cursor visits MOVES points spread over the window, some on the walled-in hex
// Prints one line: side, moves, step counts made, allocations_per_move, us_per_move (mean),
// us_max.
#include "drossmoor/options.h"
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/hex_geometry.h"
#include "engine/hex_manager.h"
#include "sample_map.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<unsigned long long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cursor_bench SIDE MOVES\n");
        return 2;
    }
    const int side = std::atoi(argv[1]), moves = std::atoi(argv[2]);
    if (side < 32 || side > MAX_MAP_SIDE || moves <= 0)
        return 2;
    RealScreenWidth = 2560;
    RealScreenHeight = 1440;
    GameOpt.ScreenWidth = 2560;
    GameOpt.ScreenHeight = 1440;
    DAClient client;
    MapData map = MakeSampleMap(side, side, 0, 1);
    // Six critters around a hex near the player: no walk reaches it.
    const int wx = side / 2 + 12, wy = side / 2 + 6;
    for (int dir = 0; dir < DirCount(); ++dir) {
        int x = wx, y = wy;
        MoveHexByDir(x, y, dir, side, side);
        MapCritter guard = map.Critters.back();
        guard.Id = 100 + static_cast<uint32_t>(dir);
        guard.X = static_cast<uint16_t>(x);
        guard.Y = static_cast<uint16_t>(y);
        map.Critters.push_back(guard);
    }
    client.Net_OnLoadMap(map);
    for (const MapCritter& critter : map.Critters)
        client.Net_OnAddCritter(critter);
    HexManager& hex = client.HexMngr;
    int walledX = 0, walledY = 0;
    hex.GetHexCurrentPosition(static_cast<uint16_t>(wx), static_cast<uint16_t>(wy), walledX,
                              walledY);
    walledX = static_cast<int>((walledX + hex.ScrOx + GameOpt.MapHexWidth / 2) / GameOpt.SpritesZoom);
    walledY = static_cast<int>((walledY + hex.ScrOy + GameOpt.MapHexHeight / 2) / GameOpt.SpritesZoom);

    auto point = [&](int i, int& x, int& y) {
        if (i % 7 == 0) {  // every seventh move onto the walled-in hex
            x = walledX;
            y = walledY;
            return;
        }
        x = static_cast<int>((i * 7919u) % static_cast<unsigned>(RealScreenWidth));
        y = static_cast<int>((i * 104729u) % static_cast<unsigned>(RealScreenHeight));
    };
    // One round first: whatever is made once per map is made by then.
    for (int i = 0; i < 50; ++i) {
        int x, y;
        point(i, x, y);
        hex.SetCursorPos(x, y, false, false);
    }
    const int before = hex.CursorSetCount;
    const unsigned long long allocated = allocations.load();
    double total = 0, worst = 0;
    for (int i = 0; i < moves; ++i) {
        int x, y;
        point(i + 50, x, y);
        const auto start = std::chrono::steady_clock::now();
        hex.SetCursorPos(x, y, false, false);
        const double us = std::chrono::duration<double, std::micro>(
                              std::chrono::steady_clock::now() - start)
                              .count();
        total += us;
        worst = std::max(worst, us);
    }
    const unsigned long long made = allocations.load() - allocated;
    std::printf("cursor side=%d moves=%d counts=%d allocations_per_move=%.3f us_per_move=%.1f "
                "us_max=%.1f\n",
                side, moves, hex.CursorSetCount - before, static_cast<double>(made) / moves,
                total / moves, worst);
    return 0;
}
