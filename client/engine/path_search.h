// Shortest walks over the hex field, for the hex cursor's step count and the move to a hex.
//
// The search runs from both ends at once, a whole ring of steps at a time on the side whose
// ring is smaller, and stops where the two meet: a walk of n steps costs about two discs of
// radius n / 2, and a hex walled in by critters is given up as soon as its own side runs out,
// instead of after the whole map. Its buffers are made once per map, so a search allocates
// nothing; they start untouched (the marks as zero pages), so a map costs the memory of the
// hexes its searches have reached.
#pragma once

#include "engine/hex_geometry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

class PathSearch {
public:
    // Buffers for a map of width x height hexes; 0 x 0 frees them.
    void Reset(int width, int height);
    // Steps of the shortest walk from one hex to the other (0 when they are the same) that enters
    // no hex for which `blocked(x, y)` is true; -1 when there is none. With `path`, the walk's
    // hexes after the first are stored there.
    template <class Blocked>
    int Find(int fromX, int fromY, int toX, int toY, Blocked blocked,
             std::vector<std::pair<uint16_t, uint16_t>>* path = nullptr);

private:
    static constexpr uint8_t kNoDir = 0xFF;
    // One ring of one side: claims the unclaimed, open neighbours of the ring's hexes; true when
    // it reached a hex of the other side (the meeting is kept).
    template <class Blocked>
    bool ExpandRing(int side, Blocked& blocked);
    uint32_t Mark(int side) const { return generation << 1 | static_cast<uint32_t>(side); }
    bool IsOn(int hex, int side) const { return claim[static_cast<size_t>(hex)] == Mark(side); }
    void Claim(int hex, int side, uint8_t backDir);
    // The walk through the meeting, from the hex after the start to the goal.
    void StoreWalk(std::vector<std::pair<uint16_t, uint16_t>>& path) const;
    int Neighbour(int hex, int dir) const;
    void NewGeneration();

    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    int width = 0, height = 0;
    size_t hexes = 0;
    uint32_t generation = 0;
    // Per hex: the search (generation and side) that claimed it (0: none), and the step back
    // toward the side's first hex (set when claimed).
    std::unique_ptr<uint32_t[], Free> claim;
    std::unique_ptr<uint8_t[]> backDir;
    // The claimed hexes in the order claimed: side 0 from the front, side 1 from the back; a hex
    // is claimed at most once, so the two never overlap.
    std::unique_ptr<uint32_t[]> order;
    struct Ring {
        size_t begin = 0, end = 0;  // side 0: [begin, end); side 1: counted from the back
        int depth = 0;
    } rings[2];
    int meetHex[2] = {0, 0};  // the meeting's hex on each side
};

template <class Blocked>
int PathSearch::Find(int fromX, int fromY, int toX, int toY, Blocked blocked,
                     std::vector<std::pair<uint16_t, uint16_t>>* path)
{
    if (path)
        path->clear();
    if (fromX < 0 || fromY < 0 || toX < 0 || toY < 0 || fromX >= width || fromY >= height ||
        toX >= width || toY >= height)
        return -1;
    if (fromX == toX && fromY == toY)
        return 0;
    if (blocked(toX, toY))
        return -1;
    NewGeneration();
    const int from = fromY * width + fromX, to = toY * width + toX;
    rings[0] = {0, 0, 0};
    rings[1] = {0, 0, 0};
    Claim(from, 0, kNoDir);
    Claim(to, 1, kNoDir);
    for (;;) {
        const size_t size0 = rings[0].end - rings[0].begin, size1 = rings[1].end - rings[1].begin;
        if (!size0 || !size1)
            return -1;
        if (ExpandRing(size0 <= size1 ? 0 : 1, blocked))
            break;
    }
    if (path)
        StoreWalk(*path);
    return rings[0].depth + rings[1].depth + 1;
}

template <class Blocked>
bool PathSearch::ExpandRing(int side, Blocked& blocked)
{
    Ring& ring = rings[side];
    const size_t last = hexes - 1;
    const size_t begin = ring.begin, end = ring.end;
    for (size_t i = begin; i < end; ++i) {
        const int hex = static_cast<int>(order[side ? last - i : i]);
        for (int dir = 0; dir < DirCount(); ++dir) {
            const int next = Neighbour(hex, dir);
            if (next < 0 || IsOn(next, side))
                continue;
            // The first touch of the other side is a shortest meeting: every hex of its inner
            // rings has had all its neighbours claimed already.
            if (IsOn(next, 1 - side)) {
                meetHex[side] = hex;
                meetHex[1 - side] = next;
                return true;
            }
            if (blocked(next % width, next / width))
                continue;
            Claim(next, side, static_cast<uint8_t>(dir));
        }
    }
    ring.begin = end;
    ++ring.depth;
    return false;
}
