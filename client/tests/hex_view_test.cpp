// The hex manager's view at the real window size: sizes, steps, walks, the blocker box, the
// band test, the zoom change and the zoom fit on map entry.
#include "drossmoor/options.h"
#include "drossmoor/view_fit.h"
#include "drossmoor/view_geometry.h"
#include "engine/game_options.h"
#include "engine/hex_geometry.h"
#include "engine/hex_manager.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "engine/render/sprite_manager.h"
#include "named_cases.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

namespace {

using case_printing::operator<<;

struct Window {
    int realWidth, realHeight;
};

// Game options and the real size as a test leaves them; restored after each test.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedOptions = GameOpt;
        savedWidth = RealScreenWidth;
        savedHeight = RealScreenHeight;
        SetWindow({2560, 1440});
    }
    void TearDown() override
    {
        hex.reset();
        LogFinish();
        GameOpt = savedOptions;
        RealScreenWidth = savedWidth;
        RealScreenHeight = savedHeight;
    }
    static void SetWindow(Window w, int uiScale = 100)
    {
        RealScreenWidth = w.realWidth;
        RealScreenHeight = w.realHeight;
        GameOpt.ScreenWidth = w.realWidth * 100 / uiScale;
        GameOpt.ScreenHeight = w.realHeight * 100 / uiScale;
    }
    // A map of w x h hexes with a rectangle of scroll blockers on columns x0, x1 and rows
    // y0, y1 (between them); no rectangle when x1 is 0.
    void LoadBoxMap(int w, int h, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0, uint32_t id = 7)
    {
        MapData map;
        map.MapId = id;
        map.Width = static_cast<uint16_t>(w);
        map.Height = static_cast<uint16_t>(h);
        if (x1)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    bool onColumn = (x == x0 || x == x1) && y >= y0 && y <= y1;
                    bool onRow = (y == y0 || y == y1) && x >= x0 && x <= x1;
                    if (onColumn || onRow)
                        map.Blockers.push_back(static_cast<uint32_t>(y * w + x));
                }
        hex = std::make_unique<HexManager>();
        ASSERT_TRUE(hex->LoadMap(map, {}));
    }
    void Block(int x, int y) { hex->GetField(x, y).ScrollBlock = 1; }
    // Blocks every hex that does not lie strictly between columns x0, x1 and rows y0, y1.
    void BlockOutside(int x0, int y0, int x1, int y1)
    {
        for (int y = 0; y < hex->GetMaxHexY(); ++y)
            for (int x = 0; x < hex->GetMaxHexX(); ++x)
                if (x <= x0 || x >= x1 || y <= y0 || y >= y1)
                    Block(x, y);
    }

    GameOptions savedOptions;
    int savedWidth = 0, savedHeight = 0;
    std::unique_ptr<HexManager> hex;
};

struct SizeCase {
    const char* name;
    int realWidth, realHeight, hexWidth, lineHeight;
    float zoom;
    int columns, rows;
};

class ViewSizeTable : public ViewTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ViewSizeTable, ColumnsAndRowsFollowTheRealSizeOnly)
{
    const SizeCase& c = GetParam();
    GameOpt.MapHexWidth = c.hexWidth;
    GameOpt.MapHexLineHeight = c.lineHeight;
    GameOpt.SpritesZoom = c.zoom;
    for (int uiScale : {100, 200, 400}) {
        SetWindow({c.realWidth, c.realHeight}, uiScale);
        EXPECT_EQ(ViewScreenColumns(), c.columns) << "UI scale " << uiScale;
        EXPECT_EQ(ViewScreenRows(), c.rows) << "UI scale " << uiScale;
        EXPECT_EQ(ViewRowsOriginX(), static_cast<int>(c.realWidth * c.zoom));
    }
}

const SizeCase sizeCases[] = {
    {"exact_2560x1440", 2560, 1440, 32, 12, 1.0f, 80, 120},
    {"remainder_rounds_up", 1921, 1081, 32, 12, 1.0f, 61, 91},
    {"full_hd", 1920, 1080, 32, 12, 1.0f, 60, 90},
    {"zoom_truncates", 2560, 1440, 32, 12, 0.975f, 78, 117},
    {"odd_hexes_zoom_out", 2000, 1000, 30, 13, 1.5f, 100, 115},
    {"tiny_zoom", 800, 600, 32, 12, 0.01f, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ViewSizeTable, ::testing::ValuesIn(sizeCases),
                         CaseName());

TEST_F(ViewTest, CornerCellsAreTheScreenAreasAtTheRealSize)
{
    SetWindow({2560, 1440}, 200);
    auto corners = ViewCornerCells();
    const ViewCell expected[8] = {{0, 0},   {0, 79},   {1, 0},   {1, 79},
                                  {118, 0}, {118, 79}, {119, 0}, {119, 79}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i].Row, expected[i].Row) << i;
        EXPECT_EQ(corners[i].Col, expected[i].Col) << i;
    }
    GameOpt.ScreenWidth = 2000;  // the interface size alone changes nothing
    EXPECT_TRUE(IsViewCornerCell(119, 79));
    EXPECT_FALSE(IsViewCornerCell(2, 0));
    EXPECT_FALSE(IsViewCornerCell(59, 39));
}

struct VisibleCase {
    const char* name;
    int ox, oy;
    bool visible;
};

class SpriteVisibilityTable : public ViewTest, public ::testing::WithParamInterface<VisibleCase> {};

// A 40 x 20 sprite with offsets (2, -4) on a 2560 x 1440 window at UI scale 200, hexes 32 x 12:
// top = oy - 4 - 20 - 24, bottom = oy - 4 + 24, left = ox + 2 - 20 - 32, right = ox + 2 + 20 + 32.
TEST_P(SpriteVisibilityTable, AgainstTheRealWindow)
{
    SetWindow({2560, 1440}, 200);
    SpriteInfo si;
    si.Width = 40;
    si.Height = 20;
    si.OffsX = 2;
    si.OffsY = -4;
    EXPECT_EQ(IsSpriteVisibleInView(GetParam().ox, GetParam().oy, &si), GetParam().visible);
}

const VisibleCase visibleCases[] = {
    {"beyond_interface_width", 2000, 700, true}, {"top_on_bottom_edge", 100, 1488, true},
    {"top_below_window", 100, 1489, false},      {"bottom_on_top_edge", 100, -20, true},
    {"bottom_above_window", 100, -21, false},    {"left_on_right_edge", 2610, 100, true},
    {"left_past_right_edge", 2611, 100, false},  {"right_on_left_edge", -54, 100, true},
    {"right_left_of_window", -55, 100, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpriteVisibilityTable, ::testing::ValuesIn(visibleCases),
                         CaseName());

TEST_F(ViewTest, SpriteVisibilityOfMissingAnd3dSpritesAndZoom)
{
    EXPECT_FALSE(IsSpriteVisibleInView(100, 100, nullptr));
    SpriteInfo model;
    model.Width = model.Height = 10;
    model.Anim3d = reinterpret_cast<Animation3d*>(&model);  // only its presence counts
    EXPECT_TRUE(IsSpriteVisibleInView(-100000, -100000, &model));
    SpriteInfo flat;
    flat.Width = flat.Height = 10;
    // At zoom 2 the window spans 5120 map pixels across.
    GameOpt.SpritesZoom = 2.0f;
    EXPECT_TRUE(IsSpriteVisibleInView(5000, 100, &flat));
    GameOpt.SpritesZoom = 1.0f;
    EXPECT_FALSE(IsSpriteVisibleInView(5000, 100, &flat));
}

struct StepCase {
    const char* name;
    bool hexagonal;
    int x, y, dir;
    int toX, toY;
};

class HexStepTable : public ViewTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(HexStepTable, StepsAndReverses)
{
    const StepCase& c = GetParam();
    GameOpt.MapHexagonal = c.hexagonal;
    int x = c.x, y = c.y;
    ASSERT_TRUE(MoveHexByDir(x, y, c.dir, 100, 100));
    EXPECT_EQ(x, c.toX);
    EXPECT_EQ(y, c.toY);
    ASSERT_TRUE(MoveHexByDir(x, y, ReverseDir(c.dir), 100, 100));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(HexDistance(c.x, c.y, c.toX, c.toY), 1);
}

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
        const auto ring = HexRing(c.x, c.y, c.distance, 40, 40);
        std::set<std::pair<uint16_t, uint16_t>> expected;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (c.distance > 0 && HexDistance(c.x, c.y, x, y) == c.distance)
                    expected.emplace(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        using HexSet = std::set<std::pair<uint16_t, uint16_t>>;
        EXPECT_EQ(HexSet(ring.begin(), ring.end()), expected);
        EXPECT_EQ(ring.size(), expected.size());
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
        EXPECT_FALSE(MoveHexByDir(x, y, hexagonal ? 4 : 5, 5, 5));
        EXPECT_FALSE(MoveHexByDir(x, y, DirCount(), 5, 5));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}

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
    hex->GetField(40, 30).ScrollBlock = 0;
    Block(50, 50);  // the centre, screen row 20 and column 10
    EXPECT_FALSE(hex->HasBlockedViewBand(19, 9));
    EXPECT_TRUE(hex->HasBlockedViewBand(20, 0));
    EXPECT_TRUE(hex->HasBlockedViewBand(0, 10));
    hex->GetField(50, 50).ScrollBlock = 0;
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

class ZoomFitTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(LogToFile("zoomfit.log"));
    }
    std::string Log()
    {
        LogFinish();
        std::string text = ReadTextFile("zoomfit.log");
        LogToFile("zoomfit.log");
        return text;
    }
    static std::string FitLine(const std::string& text)
    {
        size_t at = text.find("Zoom fit on map entry: ");
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at + 1);
    }
    // A hexagonal map whose blocker box (hexes 31..90 x 21..120) is narrower and shorter than
    // the view of a wide window at zoom 1.0; the player stands in its middle.
    void EnterSmallBox()
    {
        LoadBoxMap(200, 200);
        BlockOutside(30, 20, 91, 121);
        hex->FindSetCenter(60, 70);
    }
    ScopedWorkFolder folder;
};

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

class ZoomChangeTest : public ViewTest {};

TEST_F(ZoomChangeTest, StepsByTwoColumnsOfTheRealWidth)
{
    SetWindow({2560, 1440}, 200);  // W = 80
    GameOpt.SpritesZoomMin = 0.9f;
    LoadBoxMap(400, 400);
    hex->FindSetCenter(200, 200);
    const float expected[] = {0.975f, 0.95f, 0.925f, 0.9f, 0.9f};
    for (float z : expected) {
        hex->ChangeZoom(-1);
        EXPECT_NEAR(GameOpt.SpritesZoom, z, 1e-6f);
    }
    EXPECT_EQ(ViewScreenColumns(), 72);
    EXPECT_EQ(hex->GetViewWidth(), 72 + 4);  // the view field was resized
    hex->ChangeZoom(0);
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
    hex->ChangeZoom(1);
    EXPECT_NEAR(GameOpt.SpritesZoom, 1.025f, 1e-6f);
    GameOpt.SpritesZoomMax = 1.025f;
    hex->ChangeZoom(1);
    EXPECT_NEAR(GameOpt.SpritesZoom, 1.025f, 1e-6f);
    hex->ChangeZoom(0);
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
}

TEST_F(ZoomChangeTest, WideningStopsAtTheBlockers)
{
    SetWindow({2560, 1440}, 200);
    // At 0.95 (C 76, R 114) the view around (150, 140) shows hexes 112..187 x 83..196; a step to
    // 0.975 (C 78, R 117) shows 111..188 x 82..198, and its band is 2 columns and 4 rows deep.
    // Each blocker lies in that band but off the corner cells that the test before the change
    // looks at.
    struct Blocker {
        int x, y;
    };
    for (Blocker b : {Blocker{111, 140}, Blocker{112, 140}, Blocker{150, 85}, Blocker{150, 195}}) {
        GameOpt.ScrollCheck = true;
        GameOpt.SpritesZoom = 0.95f;
        LoadBoxMap(300, 300);
        Block(b.x, b.y);
        hex->RebuildMap(150, 140);
        ASSERT_FALSE(hex->ScrollCheckDir(-1, 0));
        hex->ChangeZoom(1);
        EXPECT_EQ(GameOpt.SpritesZoom, 0.95f) << b.x << ", " << b.y;
        EXPECT_EQ(ViewScreenColumns(), 76);
        hex->ChangeZoom(0);
        EXPECT_EQ(GameOpt.SpritesZoom, 0.95f);
        hex->ChangeZoom(-1);  // narrowing needs no test
        EXPECT_NEAR(GameOpt.SpritesZoom, 0.925f, 1e-6f);
        GameOpt.ScrollCheck = false;
        hex->ChangeZoom(0);
        EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
    }
}

TEST_F(ZoomChangeTest, WideningWaitsWhileACornerTouchesABlocker)
{
    SetWindow({2560, 1440}, 200);
    GameOpt.SpritesZoom = 0.95f;
    LoadBoxMap(300, 300);
    Block(111, 83);  // one column left of the top-left corner cell
    hex->RebuildMap(150, 140);
    ASSERT_TRUE(hex->ScrollCheckDir(-1, 0));
    hex->ChangeZoom(1);
    EXPECT_EQ(GameOpt.SpritesZoom, 0.95f);
    hex->ChangeZoom(-1);
    EXPECT_NEAR(GameOpt.SpritesZoom, 0.925f, 1e-6f);
}

TEST_F(ViewTest, InterfaceSizeChangesNoViewGeometry)
{
    SetWindow({2560, 1440}, 200);
    LoadBoxMap(300, 300);
    hex->FindSetCenter(150, 150);
    std::vector<ViewField> before = hex->GetViewField();
    GameOpt.ScreenWidth = 640;
    GameOpt.ScreenHeight = 360;
    hex->ResizeView();
    hex->RebuildMap(150, 150);
    const std::vector<ViewField>& after = hex->GetViewField();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].HexX, before[i].HexX);
        EXPECT_EQ(after[i].ScrX, before[i].ScrX);
        EXPECT_EQ(after[i].ScrY, before[i].ScrY);
    }
    // Screen area cell (0, 0) sits at the left edge, (119, 79) ends at the right edge.
    const int v = hex->GetViewWidth();
    const ViewField& first =
        after[static_cast<size_t>(hex->GetMarginTop()) * v + hex->GetMarginLeft() + 1];
    EXPECT_EQ(first.ScrX, 0);
    EXPECT_EQ(first.ScrY, 0);
    EXPECT_EQ(first.HexX, 150 - 40);
    EXPECT_EQ(first.HexY, 150 - 60);
}

TEST_F(ZoomFitTest, AViewPastItsBudgetLowersTheZoom)
{
    // The engine's widest zoom on the largest window with the usual hexes fits the budget.
    SetWindow({7680, 4320});
    GameOpt.SpritesZoom = 10.0f;
    LoadBoxMap(100, 100);
    EXPECT_EQ(GameOpt.SpritesZoom, 10.0f);
    EXPECT_LE(hex->GetViewField().size(), HexManager::kMaxViewCells);

    // Hexes a script made small would ask for four times that.
    GameOpt.MapHexWidth = 16;
    GameOpt.MapHexLineHeight = 6;
    LoadBoxMap(100, 100);
    EXPECT_LT(GameOpt.SpritesZoom, 10.0f);
    EXPECT_LE(hex->GetViewField().size(), HexManager::kMaxViewCells);
    EXPECT_NE(Log().find("View passes the budget of <9000000> hexes, zoom<10.000> lowered to <"),
              std::string::npos);
}

TEST_F(ViewTest, HexPositionsFollowTheView)
{
    LoadBoxMap(100, 100);
    hex->FindSetCenter(50, 50);
    int x0, y0, x1, y1, x2, y2;
    ASSERT_TRUE(hex->GetHexCurrentPosition(50, 50, x0, y0));
    ASSERT_TRUE(hex->GetHexCurrentPosition(51, 50, x1, y1));
    ASSERT_TRUE(hex->GetHexCurrentPosition(50, 51, x2, y2));
    EXPECT_EQ(x1 - x0, GameOpt.MapHexWidth);
    EXPECT_EQ(y1, y0);
    EXPECT_EQ(x2 - x0, GameOpt.MapHexWidth / 2);  // odd rows shift right
    EXPECT_EQ(y2 - y0, GameOpt.MapHexLineHeight);
    EXPECT_TRUE(hex->GetHexCurrentPosition(500, 500, x1, y1));  // outside the map, still placed
    hex->UnloadMap();
    EXPECT_FALSE(hex->GetHexCurrentPosition(50, 50, x1, y1));
}

}  // namespace

namespace {

TEST_F(ViewTest, ScrollingMovesTheOffsetThenTheScreenHexAndStopsAtBlockers)
{
    SetWindow({640, 480});  // C 20, R 40
    GameOpt.ScrollStep = 12;
    GameOpt.ScrollDelay = 10;
    LoadBoxMap(100, 100);
    hex->RebuildMap(50, 50);
    GameOpt.ScrollKeybRight = true;
    EXPECT_TRUE(hex->Scroll(100));
    EXPECT_EQ(hex->ScrOx, -12);      // the pictures move left
    EXPECT_FALSE(hex->Scroll(105));  // within the scroll delay
    EXPECT_TRUE(hex->Scroll(110));
    EXPECT_TRUE(hex->Scroll(120));  // -36 passes a hex width of 32: one column further
    EXPECT_EQ(hex->ScrOx, -4);
    EXPECT_EQ(hex->GetScreenHexX(), 51);
    EXPECT_EQ(hex->GetScreenHexY(), 50);
    GameOpt.ScrollKeybRight = false;
    GameOpt.ScrollMouseUp = true;  // the mouse at the top edge; rows move two at a time
    for (uint32_t t = 200; t < 300; t += 10)
        hex->Scroll(t);
    EXPECT_EQ(hex->GetScreenHexY(), 40);  // 120 pixels: five times 24
    EXPECT_EQ(hex->ScrOy, 0);

    // The top-right corner cell shows hex (59, 20); a blocker one column right of it stops
    // scrolling right, the offset goes back to 0, the other direction still scrolls.
    GameOpt.ScrollMouseUp = false;
    hex->RebuildMap(50, 40);
    hex->ScrOx = 0;
    Block(60, 20);
    GameOpt.ScrollKeybRight = true;
    EXPECT_FALSE(hex->Scroll(400));
    EXPECT_EQ(hex->ScrOx, 0);
    GameOpt.ScrollCheck = false;
    EXPECT_TRUE(hex->Scroll(410));
    EXPECT_EQ(hex->ScrOx, -12);
    GameOpt.ScrollKeybRight = false;
    GameOpt.ScrollCheck = true;
    GameOpt.ScrollKeybLeft = true;
    EXPECT_TRUE(hex->Scroll(420));
    EXPECT_EQ(hex->ScrOx, 0);
}

TEST(SpriteTree, InsertionKeepsTheDrawOrderAndMarksItsSprites)
{
    Sprites tree;
    bool inTree[4] = {};
    uint32_t shown = 7;
    tree.AddSprite(DRAW_ORDER_CRITTER, 5, 3, 0, 0, 0, 1, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &inTree[0]);
    tree.AddSprite(DRAW_ORDER_ITEM, 9, 2, 0, 0, 0, 2, nullptr, nullptr, nullptr, nullptr, nullptr,
                   &inTree[1]);
    tree.SortByOrder();
    // Same hex as the critter but a lower draw order: before it; a later row: last.
    tree.InsertSprite(DRAW_ORDER_ITEM, 5, 3, 0, 0, 0, 3, nullptr, nullptr, nullptr, nullptr,
                      nullptr, &inTree[2]);
    Sprite& last = tree.InsertSprite(DRAW_ORDER_FLAT, 0, 4, 0, 10, 20, 0, &shown, nullptr, nullptr,
                                     nullptr, nullptr, &inTree[3]);
    ASSERT_EQ(tree.Size(), 4u);
    EXPECT_EQ(tree[0].SprId, 2u);
    EXPECT_EQ(tree[1].SprId, 3u);
    EXPECT_EQ(tree[2].SprId, 1u);
    EXPECT_EQ(&tree[3], &last);
    EXPECT_EQ(last.Id(), 7u);  // through the pointer it was given
    shown = 8;
    EXPECT_EQ(tree[3].Id(), 8u);
    for (bool flag : inTree)
        EXPECT_TRUE(flag);
    tree.RemoveByIdPtr(&shown);
    EXPECT_FALSE(inTree[3]);
    EXPECT_EQ(tree.Size(), 3u);
    tree.Clear();
    EXPECT_FALSE(inTree[0] || inTree[1] || inTree[2]);
}

}  // namespace
