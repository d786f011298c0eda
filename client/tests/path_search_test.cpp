// Shortest walks over the hex field: lengths against a plain breadth-first search of the whole
// map, the walks themselves, and the cases without a walk.
#include "engine/game_options.h"
#include "engine/hex_geometry.h"
#include "engine/path_search.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace {

// A map stored row by row, passed to the search as its test for blocked hexes. The index is y * w
// + x without a bounds check, so coordinates must already be on the map: x = w would read the next
// row.
struct Grid {
    int w, h;
    std::vector<char> blocked;
    bool operator()(int x, int y) const { return blocked[static_cast<size_t>(y) * w + x] != 0; }
};

// Steps from one hex to the other by a breadth-first search over every hex; -1 when none.
int ReferenceSteps(const Grid& g, int fx, int fy, int tx, int ty)
{
    // Holds the distance and marks visited hexes at once: -1 means not reached yet.
    std::vector<int> dist(static_cast<size_t>(g.w) * g.h, -1);
    std::deque<std::pair<int, int>> open{{fx, fy}};
    dist[static_cast<size_t>(fy) * g.w + fx] = 0;
    while (!open.empty()) {
        auto [x, y] = open.front();
        open.pop_front();
        // Hexes leave the queue in order of distance, so the first arrival is the shortest.
        if (x == tx && y == ty)
            return dist[static_cast<size_t>(y) * g.w + x];
        for (int dir = 0; dir < DirCount(); ++dir) {
            // MoveHexByDir changes its arguments, so each direction starts from a copy. Its result
            // is tested first, because the grid may be indexed only after a step that stayed on
            // the map.
            int nx = x, ny = y;
            if (!MoveHexByDir(nx, ny, dir, g.w, g.h) || g(nx, ny) ||
                dist[static_cast<size_t>(ny) * g.w + nx] >= 0)
                continue;
            dist[static_cast<size_t>(ny) * g.w + nx] = dist[static_cast<size_t>(y) * g.w + x] + 1;
            open.emplace_back(nx, ny);
        }
    }
    return -1;
}

// Tries each direction from the first hex, so neighbours are defined by the same geometry the
// search walks on.
bool Adjacent(int x, int y, int nx, int ny, int w, int h)
{
    for (int dir = 0; dir < DirCount(); ++dir) {
        int sx = x, sy = y;
        if (MoveHexByDir(sx, sy, dir, w, h) && sx == nx && sy == ny)
            return true;
    }
    return false;
}

// The parameter picks hexagonal or square geometry through the global options, which are put back
// after each test.
class PathSearchTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        saved = GameOpt;
        GameOpt.MapHexagonal = GetParam();
    }
    void TearDown() override { GameOpt = saved; }
    GameOptions saved;
};

TEST_P(PathSearchTest, ShortestWalksAroundBlockedHexesMatchAWholeMapSearch)
{
    // A fixed seed makes a failing round come back on the next run. Adding or reordering a draw
    // changes every map after it.
    std::mt19937 random(7);
    PathSearch search;
    for (int round = 0; round < 300; ++round) {
        // Each side is 5 to 34 hexes.
        Grid g{5 + static_cast<int>(random() % 30), 5 + static_cast<int>(random() % 30), {}};
        search.Reset(g.w, g.h);
        // 0 to 44 percent of the hexes are blocked.
        const int density = static_cast<int>(random() % 45);
        for (int i = 0; i < g.w * g.h; ++i)
            g.blocked.push_back(static_cast<int>(random() % 100) < density);
        for (int pair = 0; pair < 20; ++pair) {
            const int fx = random() % g.w, fy = random() % g.h;
            const int tx = random() % g.w, ty = random() % g.h;
            // Standing on the goal costs 0 even if that hex is blocked, so this test comes before
            // the one for a blocked goal.
            const int want = (fx == tx && fy == ty) ? 0
                             : g(tx, ty)              ? -1
                                                      : ReferenceSteps(g, fx, fy, tx, ty);
            std::vector<std::pair<uint16_t, uint16_t>> walk;
            ASSERT_EQ(search.Find(fx, fy, tx, ty, g, &walk), want)
                << g.w << "x" << g.h << " from " << fx << "," << fy << " to " << tx << "," << ty;
            // The walk leaves out the start and includes the goal, so its size equals the number
            // of steps.
            ASSERT_EQ(static_cast<int>(walk.size()), want < 0 ? 0 : want);
            // Replays the walk from the start: every step must go to an open neighbour.
            int x = fx, y = fy;
            for (auto [nx, ny] : walk) {
                ASSERT_TRUE(Adjacent(x, y, nx, ny, g.w, g.h)) << nx << "," << ny;
                ASSERT_FALSE(g(nx, ny)) << nx << "," << ny;
                x = nx;
                y = ny;
            }
            if (want > 0) {
                EXPECT_TRUE(x == tx && y == ty);
            }
        }
    }
}

TEST_P(PathSearchTest, NoWalkOffTheMapIntoABlockedHexOrOutOfAWalledInHex)
{
    Grid g{40, 40, std::vector<char>(1600, 0)};
    PathSearch search;
    search.Reset(g.w, g.h);
    EXPECT_EQ(search.Find(3, 3, 3, 3, g), 0);
    // Columns run from 0 to 39, so 40 is the first one outside.
    EXPECT_EQ(search.Find(3, 3, 40, 3, g), -1);
    EXPECT_EQ(search.Find(-1, 3, 3, 3, g), -1);
    g.blocked[10 * 40 + 10] = 1;
    EXPECT_EQ(search.Find(3, 3, 10, 10, g), -1);
    // The goal's neighbours all blocked: given up from the goal's side.
    for (int dir = 0; dir < DirCount(); ++dir) {
        // The result can be ignored, since every neighbour of (20, 20) is on the map.
        int x = 20, y = 20;
        MoveHexByDir(x, y, dir, g.w, g.h);
        g.blocked[static_cast<size_t>(y) * 40 + x] = 1;
    }
    EXPECT_EQ(search.Find(3, 3, 20, 20, g), -1);
    // The same ring from within: here the start is the closed-in side.
    EXPECT_EQ(search.Find(20, 20, 3, 3, g), -1);
    // After this the search has no hexes at all, although the grid still has 1600.
    search.Reset(0, 0);
    EXPECT_EQ(search.Find(0, 0, 1, 1, g), -1);
}

INSTANTIATE_TEST_SUITE_P(Geometries, PathSearchTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Hexagonal" : "Square";
                         });

}  // namespace
