#include "engine/path_search.h"

#include <algorithm>
#include <new>

void PathSearch::Reset(int w, int h)
{
    width = std::max(0, w);
    height = std::max(0, h);
    hexes = static_cast<size_t>(width) * height;
    // Freed, not only cleared, when the map goes. Only the marks are read before written.
    claim.reset(hexes ? static_cast<uint32_t*>(std::calloc(hexes, sizeof(uint32_t))) : nullptr);
    backDir.reset(hexes ? new uint8_t[hexes] : nullptr);
    order.reset(hexes ? new uint32_t[hexes] : nullptr);
    if (hexes && !claim)
        throw std::bad_alloc();
    generation = 0;
}

void PathSearch::NewGeneration()
{
    // A mark holds the generation in 31 bits; before it wraps the old marks are wiped.
    if (++generation >= 0x7FFFFFFFu) {
        std::fill(claim.get(), claim.get() + hexes, 0u);
        generation = 1;
    }
}

void PathSearch::Claim(int hex, int side, uint8_t dir)
{
    claim[static_cast<size_t>(hex)] = Mark(side);
    backDir[static_cast<size_t>(hex)] = dir == kNoDir ? kNoDir : static_cast<uint8_t>(ReverseDir(dir));
    Ring& ring = rings[side];
    order[side ? hexes - 1 - ring.end : ring.end] = static_cast<uint32_t>(hex);
    ++ring.end;
}

int PathSearch::Neighbour(int hex, int dir) const
{
    int x = hex % width, y = hex / width;
    if (!MoveHexByDir(x, y, dir, width, height))
        return -1;
    return y * width + x;
}

void PathSearch::StoreWalk(std::vector<std::pair<uint16_t, uint16_t>>& path) const
{
    auto store = [&](int hex) {
        path.emplace_back(static_cast<uint16_t>(hex % width), static_cast<uint16_t>(hex / width));
    };
    // Back from the meeting to the start (the start itself left out), then turned round.
    for (int hex = meetHex[0]; backDir[static_cast<size_t>(hex)] != kNoDir;
         hex = Neighbour(hex, backDir[static_cast<size_t>(hex)]))
        store(hex);
    std::reverse(path.begin(), path.end());
    // From the meeting on to the goal.
    int hex = meetHex[1];
    store(hex);
    while (backDir[static_cast<size_t>(hex)] != kNoDir) {
        hex = Neighbour(hex, backDir[static_cast<size_t>(hex)]);
        store(hex);
    }
}
