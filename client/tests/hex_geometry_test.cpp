// Steps between hexes and rings around a hex, on hexagonal and square maps.
#include "engine/hex_geometry.h"
#include "named_cases.h"
#include "view_test.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using case_printing::operator<<;

// A start hex, a direction and the hex it must lead to. Directions are numbered per geometry: 3 is
// south-west on hexagons and south on squares.
struct StepCase {
    const char* name;
    bool hexagonal;
    int x, y, dir;
    int toX, toY;
};

// ViewTest already brings in the GoogleTest base class, so only the parameter interface is added.
// TestWithParam would bring that base in a second time.
class HexStepTable : public ViewTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(HexStepTable, StepsAndReverses)
{
    const StepCase& c = GetParam();
    // Set before any step, because the meaning of a direction depends on it.
    GameOpt.MapHexagonal = c.hexagonal;
    int x = c.x, y = c.y;
    ASSERT_TRUE(MoveHexByDir(x, y, c.dir, 100, 100));
    EXPECT_EQ(x, c.toX);
    EXPECT_EQ(y, c.toY);
    // Stepping back from the hex just reached must end at the start, which ties ReverseDir to the
    // row rules of MoveHexByDir.
    ASSERT_TRUE(MoveHexByDir(x, y, ReverseDir(c.dir), 100, 100));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(HexDistance(c.x, c.y, c.toX, c.toY), 1);
}

// On hexagons the column change depends on the row: direction 0 keeps x at 10 from row 10 but
// raises it to 11 from row 11.
const StepCase stepCases[] = {
    {"hex_ne_even_row", true, 10, 10, 0, 10, 9}, {"hex_ne_odd_row", true, 10, 11, 0, 11, 10},
    {"hex_e", true, 10, 10, 1, 11, 10},          {"hex_se_even_row", true, 10, 10, 2, 10, 11},
    {"hex_sw_even_row", true, 10, 10, 3, 9, 11}, {"hex_sw_odd_row", true, 10, 11, 3, 10, 12},
    {"hex_w", true, 10, 10, 4, 9, 10},           {"hex_nw_odd_row", true, 10, 11, 5, 10, 10},
    {"square_ne", false, 10, 10, 0, 11, 9},      {"square_s", false, 10, 10, 3, 10, 11},
    {"square_sw", false, 10, 10, 4, 9, 11},      {"square_w", false, 10, 10, 5, 9, 10},
    {"square_nw", false, 10, 10, 6, 9, 9},       {"square_n", false, 10, 10, 7, 10, 9},
};

INSTANTIATE_TEST_SUITE_P(Cases, HexStepTable, ::testing::ValuesIn(stepCases),
                         CaseName());


// A ring holds every hex of the map at its distance, each once and nothing else, on both
// geometries: around a hex of an even and of an odd row, and cut by the map's edges.
TEST_F(ViewTest, HexRingIsEveryHexAtItsDistance)
{
    struct Case {
        bool hexagonal;
        int x, y, distance;
        size_t count;  // 0: cut by the edge, not counted
    } cases[] = {
        {true, 20, 20, 1, 6},  {true, 20, 21, 5, 30}, {true, 21, 20, 12, 72}, {true, 2, 3, 6, 0},
        {true, 38, 1, 4, 0},   {false, 20, 20, 3, 24}, {false, 1, 38, 5, 0},  {true, 20, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hexagonal << " " << c.x << "," << c.y << " at "
                                        << c.distance);
        GameOpt.MapHexagonal = c.hexagonal;
        // Checked against a plain scan of the 40 by 40 map, where distance 0 is left out because
        // that ring is expected to be empty.
        const auto ring = HexRing(c.x, c.y, c.distance, 40, 40);
        std::set<std::pair<uint16_t, uint16_t>> expected;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (c.distance > 0 && HexDistance(c.x, c.y, x, y) == c.distance)
                    expected.emplace(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        using HexSet = std::set<std::pair<uint16_t, uint16_t>>;
        EXPECT_EQ(HexSet(ring.begin(), ring.end()), expected);
        // The set hides duplicates, so the sizes are compared too.
        EXPECT_EQ(ring.size(), expected.size());
        // Uncut rings have 6 hexes per step of distance, as in 6 * 12 = 72, and squares have 8, as
        // in 8 * 3 = 24.
        if (c.count) {
            EXPECT_EQ(ring.size(), c.count);
        }
    }
}

TEST_F(ViewTest, StepOffTheMapFailsAndLeavesTheHex)
{
    for (bool hexagonal : {true, false}) {
        GameOpt.MapHexagonal = hexagonal;
        int x = 0, y = 0;
        EXPECT_FALSE(MoveHexByDir(x, y, 0, 5, 5));
        // West is direction 4 on hexagons and 5 on squares, and leads to column -1.
        EXPECT_FALSE(MoveHexByDir(x, y, hexagonal ? 4 : 5, 5, 5));
        // The first number past the last valid direction.
        EXPECT_FALSE(MoveHexByDir(x, y, DirCount(), 5, 5));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}

}  // namespace
