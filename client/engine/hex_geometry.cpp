#include "engine/hex_geometry.h"

#include "engine/game_options.h"

#include <algorithm>
#include <cstdlib>

int DirCount()
{
    return GameOpt.MapHexagonal ? 6 : 8;
}

int ReverseDir(int dir)
{
    int count = DirCount();
    return (dir + count / 2) % count;
}

void MoveHexByDirUnsafe(int& hx, int& hy, int dir)
{
    if (GameOpt.MapHexagonal) {
        // Odd rows sit half a hex to the right, so a diagonal step keeps or changes the column
        // by the parity of the row it starts from.
        bool odd = (hy & 1) != 0;
        switch (dir) {
        case 0:
            hx += odd ? 1 : 0;
            --hy;
            break;
        case 1: ++hx; break;
        case 2:
            hx += odd ? 1 : 0;
            ++hy;
            break;
        case 3:
            hx -= odd ? 0 : 1;
            ++hy;
            break;
        case 4: --hx; break;
        case 5:
            hx -= odd ? 0 : 1;
            --hy;
            break;
        default: break;
        }
        return;
    }
    static const int dx[8] = {1, 1, 1, 0, -1, -1, -1, 0};
    static const int dy[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    if (dir >= 0 && dir < 8) {
        hx += dx[dir];
        hy += dy[dir];
    }
}

bool MoveHexByDir(int& hx, int& hy, int dir, int maxX, int maxY)
{
    if (dir < 0 || dir >= DirCount())
        return false;
    int x = hx, y = hy;
    MoveHexByDirUnsafe(x, y, dir);
    if (x < 0 || y < 0 || x >= maxX || y >= maxY)
        return false;
    hx = x;
    hy = y;
    return true;
}

bool MoveHexByDir(uint16_t& hx, uint16_t& hy, int dir, int maxX, int maxY)
{
    int x = hx, y = hy;
    if (!MoveHexByDir(x, y, dir, maxX, maxY))
        return false;
    hx = static_cast<uint16_t>(x);
    hy = static_cast<uint16_t>(y);
    return true;
}

void HexPixelOrigin(int hx, int hy, int& x, int& y)
{
    x = hx * GameOpt.MapHexWidth;
    if (GameOpt.MapHexagonal && (hy & 1))
        x += GameOpt.MapHexWidth / 2;
    y = hy * GameOpt.MapHexLineHeight;
}

int HexDistance(int x1, int y1, int x2, int y2)
{
    if (!GameOpt.MapHexagonal)
        return std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    // Offset rows to cube coordinates.
    auto toCube = [](int x, int y, int& q, int& r) {
        q = x - (y - (y & 1)) / 2;
        r = y;
    };
    int q1, r1, q2, r2;
    toCube(x1, y1, q1, r1);
    toCube(x2, y2, q2, r2);
    int dq = q2 - q1, dr = r2 - r1;
    return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

std::vector<std::pair<uint16_t, uint16_t>> HexRing(int cx, int cy, int distance, int maxX,
                                                   int maxY)
{
    std::vector<std::pair<uint16_t, uint16_t>> ring;
    if (distance <= 0)
        return ring;
    // From one corner along each side: on hexagonal maps the west corner, then six sides of
    // `distance` steps north-east, east, ... north-west; on square maps the north-west corner,
    // then four sides of twice that east, south, west and north.
    const bool hexagonal = GameOpt.MapHexagonal;
    const int corner = hexagonal ? 4 : 6;
    const int sides[] = {0, 1, 2, 3, 4, 5};
    const int squareSides[] = {1, 3, 5, 7};
    const int* side = hexagonal ? sides : squareSides;
    const int sideCount = hexagonal ? 6 : 4;
    const int sideLength = hexagonal ? distance : 2 * distance;
    int x = cx, y = cy;
    for (int i = 0; i < distance; ++i)
        MoveHexByDirUnsafe(x, y, corner);
    for (int s = 0; s < sideCount; ++s)
        for (int i = 0; i < sideLength; ++i) {
            if (x >= 0 && y >= 0 && x < maxX && y < maxY)
                ring.emplace_back(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
            MoveHexByDirUnsafe(x, y, side[s]);
        }
    return ring;
}
