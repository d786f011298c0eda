// The view among scroll blockers: the blocker box, the walks away from blockers, the band test,
// and the zoom fit on map entry.
#include "drossmoor/view_fit.h"
#include "drossmoor/view_geometry.h"
#include "named_cases.h"
#include "view_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using case_printing::operator<<;

// A box of blockers on columns 10 and 40, rows 20 and 80: the hexes between are 11..39 and
// 21..79, whose centre is (25, 50).
struct BoxCase {
    const char* name;
    bool hexagonal;
    int x, y;
    int freeUp, freeDown, freeRight, freeLeft;
    int centreX, centreY;
};

class BlockerBoxTable : public ViewTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BlockerBoxTable, CountsStepsAndCentres)
{
    const BoxCase& c = GetParam();
    GameOpt.MapHexagonal = c.hexagonal;
    LoadBoxMap(60, 100, 10, 20, 40, 80);
    const int up2 = c.hexagonal ? 5 : 6, down1 = c.hexagonal ? 3 : 4, left = c.hexagonal ? 4 : 5;
    EXPECT_EQ(hex->CountFreeSteps(c.x, c.y, 0, up2, 400), c.freeUp);
    EXPECT_EQ(hex->CountFreeSteps(c.x, c.y, down1, 2, 400), c.freeDown);
    EXPECT_EQ(hex->CountFreeSteps(c.x, c.y, 1, -1, 400), c.freeRight);
    EXPECT_EQ(hex->CountFreeSteps(c.x, c.y, left, -1, 400), c.freeLeft);
    EXPECT_EQ(hex->CountFreeSteps(c.x, c.y, 1, -1, 3), std::min(3, c.freeRight));
    int x = -1, y = -1;
    bool moved = hex->FindBlockerBoxCentre(c.x, c.y, x, y);
    EXPECT_EQ(x, c.centreX);
    EXPECT_EQ(y, c.centreY);
    EXPECT_EQ(moved, c.centreX != c.x || c.centreY != c.y);
}

const BoxCase boxCases[] = {
    {"hexagonal_off_centre", true, 15, 30, 9, 49, 24, 4, 25, 50},
    {"square_off_centre", false, 15, 30, 9, 49, 24, 4, 25, 50},
    {"hexagonal_at_centre", true, 25, 50, 29, 29, 14, 14, 25, 50},
    {"square_at_centre", false, 25, 50, 29, 29, 14, 14, 25, 50},
    // Beside the box the walks end at the map's edges: 99 rows down, then 10 and 8 columns
    // between the map's right edge and the box's column 40.
    {"hexagonal_beside_box", true, 50, 0, 0, 99, 9, 50, 50, 49},
    {"square_beside_box", false, 50, 0, 0, 99, 9, 50, 50, 49},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockerBoxTable, ::testing::ValuesIn(boxCases),
                         CaseName());


TEST_F(ViewTest, StepHexAlternatesThePairAndStopsAtTheEdge)
{
    for (bool hexagonal : {true, false}) {
        GameOpt.MapHexagonal = hexagonal;
        LoadBoxMap(30, 30);
        Block(5, 4);  // StepHex does not look at blockers
        int x = 5, y = 6;
        hex->StepHex(x, y, 0, hexagonal ? 5 : 6, 4);
        EXPECT_EQ(x, 5) << hexagonal;
        EXPECT_EQ(y, 2) << hexagonal;
        hex->StepHex(x, y, 0, hexagonal ? 5 : 6, 10);
        EXPECT_EQ(y, 0) << hexagonal;
    }
}

struct AdjustCase {
    const char* name;
    bool hexagonal;
    int x, y;
    int toX, toY;
};

class AdjustViewCentreTable : public ViewTest, public ::testing::WithParamInterface<AdjustCase> {};

// 2560 x 1440 real pixels: C 80, R 120, so the walks go 42 steps sideways and 62 up, down and
// along the diagonals. One column of blockers at x 5 on a 300 x 300 map.
TEST_P(AdjustViewCentreTable, WalksAwayFromBlockers)
{
    const AdjustCase& c = GetParam();
    GameOpt.MapHexagonal = c.hexagonal;
    SetWindow({2560, 1440}, 200);
    LoadBoxMap(300, 300);
    for (int y = 0; y < 300; ++y)
        Block(5, y);
    int x = -1, y = -1;
    hex->AdjustViewCentre(c.x, c.y, x, y);
    EXPECT_EQ(x, c.toX);
    EXPECT_EQ(y, c.toY);
}

const AdjustCase adjustCases[] = {
    // Blocked after 14 of 42 steps west: pulled back east by the 28 steps left.
    {"hexagonal_left_blocker", true, 20, 150, 48, 150},
    // On square maps the south-west diagonal then reaches the blockers too: 20 steps back.
    {"square_left_blocker", false, 20, 150, 68, 130},
    {"hexagonal_free", true, 150, 150, 150, 150},
    // The map's top edge pulls like a blocker: 62 - 10 steps down.
    {"hexagonal_top_edge", true, 150, 10, 150, 62},
};

INSTANTIATE_TEST_SUITE_P(Cases, AdjustViewCentreTable, ::testing::ValuesIn(adjustCases),
                         CaseName());


TEST_F(ViewTest, BandTestCoversOffMapAndBlockedCells)
{
    SetWindow({640, 480});  // C 20, R 40
    LoadBoxMap(100, 100);
    hex->InitView(50, 50);
    EXPECT_FALSE(hex->HasBlockedViewBand(21, 11));
    EXPECT_FALSE(hex->HasBlockedViewBand(0, 0));  // no cell tested
    // Screen area row 0 shows hex row 30, column 0 hex column 40.
    Block(40, 30);
    EXPECT_TRUE(hex->HasBlockedViewBand(1, 0));
    EXPECT_TRUE(hex->HasBlockedViewBand(0, 1));
    hex->SetScrollBlock(40, 30, false);
    Block(50, 50);  // the centre, screen row 20 and column 10
    EXPECT_FALSE(hex->HasBlockedViewBand(19, 9));
    EXPECT_TRUE(hex->HasBlockedViewBand(20, 0));
    EXPECT_TRUE(hex->HasBlockedViewBand(0, 10));
    hex->SetScrollBlock(50, 50, false);
    hex->InitView(5, 50);  // the first five columns lie left of the map
    EXPECT_TRUE(hex->HasBlockedViewBand(0, 1));
    EXPECT_TRUE(hex->HasBlockedViewBand(1, 0));
    EXPECT_FALSE(hex->HasBlockedViewBand(0, 0));
    hex->InitView(50, 50);
    hex->UnloadMap();  // no view field: every tested cell is outside it
    EXPECT_TRUE(hex->HasBlockedViewBand(1, 1));
}

TEST_F(ViewTest, ViewFitsWantsTheTargetAwayFromTheEdges)
{
    SetWindow({640, 480});  // C 20, R 40: rows 3..36 and columns 2..17 count
    LoadBoxMap(100, 100);
    // Centre (50, 50): screen row r shows hex row 30 + r, column c hex column 40 + c.
    EXPECT_TRUE(hex->ViewFits(50, 50, -1, -1));
    EXPECT_TRUE(hex->ViewFits(50, 50, 42, 33));
    EXPECT_TRUE(hex->ViewFits(50, 50, 57, 66));
    EXPECT_FALSE(hex->ViewFits(50, 50, 41, 40));
    EXPECT_FALSE(hex->ViewFits(50, 50, 50, 32));
    EXPECT_FALSE(hex->ViewFits(50, 50, 58, 50));
    EXPECT_FALSE(hex->ViewFits(50, 50, 50, 67));
    Block(45, 45);
    EXPECT_FALSE(hex->ViewFits(50, 50, -1, -1));
}

struct FitCondition {
    const char* name;
    int realWidth, realHeight;
    float zoomMin, zoomMax, zoom;
    bool scrollCheck;
    bool runs;
};

class ZoomFitConditions : public ZoomFitTest, public ::testing::WithParamInterface<FitCondition> {};

TEST_P(ZoomFitConditions, RunOnlyOnLargeWindowsAtZoomOne)
{
    const FitCondition& c = GetParam();
    SetWindow({c.realWidth, c.realHeight}, 200);
    GameOpt.SpritesZoomMin = c.zoomMin;
    GameOpt.SpritesZoomMax = c.zoomMax;
    GameOpt.ScrollCheck = c.scrollCheck;
    EnterSmallBox();
    GameOpt.SpritesZoom = c.zoom;
    EXPECT_EQ(hex->FitZoomOnMapEntry(60, 70), c.runs);
    std::string line = FitLine(Log());
    if (c.runs) {
        EXPECT_LT(GameOpt.SpritesZoom, 1.0f);
        char expected[96];
        std::snprintf(expected, sizeof(expected), "Zoom fit on map entry: %.3f.\n",
                      static_cast<double>(GameOpt.SpritesZoom));
        EXPECT_EQ(line, expected);
        // The view it settled on lies inside the blockers.
        EXPECT_FALSE(
            hex->HasBlockedViewBand(ViewScreenRows() / 2 + 1, ViewScreenColumns() / 2 + 1));
    } else {
        EXPECT_EQ(GameOpt.SpritesZoom, c.zoom);
        EXPECT_EQ(line, "");
    }
}

const FitCondition fitConditions[] = {
    {"full_hd_never", 1920, 1080, 0.1f, 10.0f, 1.0f, true, false},
    {"one_pixel_wider", 1921, 1080, 0.1f, 10.0f, 1.0f, true, true},
    {"one_pixel_taller", 1920, 1081, 0.1f, 10.0f, 1.0f, true, true},
    {"wide_window", 2560, 1440, 0.1f, 10.0f, 1.0f, true, true},
    {"equal_zoom_bounds", 2560, 1440, 1.0f, 1.0f, 1.0f, true, false},
    {"zoom_not_one", 2560, 1440, 0.1f, 10.0f, 0.95f, true, false},
    {"scroll_check_off", 2560, 1440, 0.1f, 10.0f, 1.0f, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZoomFitConditions, ::testing::ValuesIn(fitConditions),
                         CaseName());


TEST_F(ZoomFitTest, HexOffTheMapDoesNothing)
{
    EnterSmallBox();
    EXPECT_FALSE(hex->FitZoomOnMapEntry(200, 70));
    EXPECT_FALSE(hex->FitZoomOnMapEntry(-1, 70));
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
    EXPECT_EQ(FitLine(Log()), "");
}

TEST_F(ZoomFitTest, BlockersOutsideTheViewKeepZoomOne)
{
    LoadBoxMap(200, 200, 10, 10, 100, 140);  // hexes 11..99 x 11..139 hold the 80 x 120 view
    hex->FindSetCenter(20, 75);
    EXPECT_FALSE(hex->FitZoomOnMapEntry(20, 75));
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
    EXPECT_EQ(FitLine(Log()), "");
}

struct FloorCase {
    float zoomMin;
    const char* line;
};

class ZoomFitFloor : public ZoomFitTest, public ::testing::WithParamInterface<FloorCase> {};

// W = 80: the zoom goes 1.0, 0.975, 0.95, ... down to the floor, never below it.
TEST_P(ZoomFitFloor, CapKeepsTheLastStepAboveTheFloor)
{
    GameOpt.SpritesZoomMin = GetParam().zoomMin;
    LoadBoxMap(200, 200);
    BlockOutside(90, 90, 110, 110);  // far too small for any zoom
    hex->FindSetCenter(100, 100);
    EXPECT_TRUE(hex->FitZoomOnMapEntry(100, 100));
    EXPECT_EQ(FitLine(Log()), GetParam().line);
    const float floor = std::max(GetParam().zoomMin, 0.55f);
    EXPECT_GE(GameOpt.SpritesZoom, floor);
    EXPECT_LT(GameOpt.SpritesZoom - 0.025f, floor);
}

const FloorCase floorCases[] = {
    {0.1f, "Zoom fit on map entry: 0.550 (cap reached, view still past blockers).\n"},
    {0.7f, "Zoom fit on map entry: 0.700 (cap reached, view still past blockers).\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZoomFitFloor, ::testing::ValuesIn(floorCases));


TEST_F(ZoomFitTest, CentresOnTheBlockerBoxAtZoomOne)
{
    // Square map, hexes 11..149 x 11..139 inside the blockers. From the player at (45, 75) the
    // diagonal walks drive the centre to (87, 69), whose view reaches row 10; the box centre
    // (80, 75) holds the whole view with the player 5 columns inside its left edge.
    GameOpt.MapHexagonal = false;
    LoadBoxMap(200, 200, 10, 10, 150, 140);
    hex->FindSetCenter(45, 75);
    int ax, ay;
    hex->AdjustViewCentre(45, 75, ax, ay);
    EXPECT_EQ(ax, 87);
    EXPECT_EQ(ay, 69);
    EXPECT_TRUE(hex->FitZoomOnMapEntry(45, 75));
    EXPECT_EQ(FitLine(Log()), "Zoom fit on map entry: 1.000, centred on the blocker box.\n");
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
    EXPECT_EQ(hex->GetScreenHexX(), 80);
    EXPECT_EQ(hex->GetScreenHexY(), 75);
}

TEST_F(ZoomFitTest, PendingFitRunsOnceAfterALocalMapLoad)
{
    SetWindow({2560, 1440}, 200);
    GameOpt.SpritesZoom = 0.8f;
    ResetZoomForMapLoad(0);  // the global map
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
    EXPECT_FALSE(zoomFitPending);
    EnterSmallBox();
    OnChosenCentred(*hex, 60, 70);
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);

    ResetZoomForMapLoad(7);
    EXPECT_TRUE(zoomFitPending);
    OnChosenCentred(*hex, 60, 70);
    EXPECT_FALSE(zoomFitPending);
    float fitted = GameOpt.SpritesZoom;
    EXPECT_LT(fitted, 1.0f);
    GameOpt.SpritesZoom = 1.0f;
    OnChosenCentred(*hex, 60, 70);  // used up
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
}

}  // namespace
