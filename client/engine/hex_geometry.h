// Directions and steps on the hex field, for both map geometries (`GameOpt.MapHexagonal`).
//
// Hexagonal maps: pointy-top hexes in rows, odd rows shifted right by half a hex; directions
//   0 north-east, 1 east, 2 south-east, 3 south-west, 4 west, 5 north-west.
// Square maps: cells in rows; directions 0 north-east, 1 east, 2 south-east, 3 south,
//   4 south-west, 5 west, 6 north-west, 7 north.
// A hex's place in map pixels (its top-left corner; `HexPixelOrigin`): column x times
// `MapHexWidth` (plus half a hex on odd rows of hexagonal maps), row y times `MapHexLineHeight`.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

int DirCount();
int ReverseDir(int dir);
// One step without bounds; the hex may leave the map.
void MoveHexByDirUnsafe(int& hx, int& hy, int dir);
// One step inside a map of maxX x maxY hexes; false (hex unchanged) when it would leave it.
bool MoveHexByDir(int& hx, int& hy, int dir, int maxX, int maxY);
bool MoveHexByDir(uint16_t& hx, uint16_t& hy, int dir, int maxX, int maxY);
// Top-left corner of the hex in map pixels, relative to hex (0, 0).
void HexPixelOrigin(int hx, int hy, int& x, int& y);
// Step i of a walk along a direction pair: first, second, first, ...; second < 0 keeps to first.
inline int AlternateDir(int first, int second, int step)
{
    return second < 0 || step % 2 == 0 ? first : second;
}
// Steps between two hexes along the geometry's directions.
int HexDistance(int x1, int y1, int x2, int y2);
// The hexes at exactly `distance` steps from (cx, cy) that lie inside a map of maxX x maxY
// hexes, in order around the ring; none for a distance of 0.
std::vector<std::pair<uint16_t, uint16_t>> HexRing(int cx, int cy, int distance, int maxX,
                                                   int maxY);
