// Which map sprites are drawn in each mode, and where contours go, as pure rules.
#include "drossmoor/options.h"
#include "drossmoor/sprite_culling.h"
#include "engine/game_options.h"
#include "engine/render/sprite_manager.h"
#include "named_cases.h"

#include <gtest/gtest.h>

namespace {

using case_printing::operator<<;

// Feeds table rows to the sprite and contour placement functions and compares each answer. Their
// results depend on global state, namely the real window size, GameOpt and SprMngr.uiMode, so
// SetUp fixes a 2560 by 1440 window with a 1280 by 720 interface. The sprite and contour tests
// then set the zoom and mode before asking, and TearDown puts GameOpt and the mode back for the
// next test.
class CullingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GameOpt;
        RealScreenWidth = 2560;
        RealScreenHeight = 1440;
        GameOpt.ScreenWidth = 1280;  // UI scale 200
        GameOpt.ScreenHeight = 720;
    }
    void TearDown() override
    {
        GameOpt = saved;
        SprMngr.uiMode = 1;
    }
    GameOptions saved;
};

struct CullCase {
    const char* name;
    bool uiMode;
    float zoom;
    int x, y, w, h;
    bool culled;
};

class CullTable : public CullingTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(CullTable, AgainstTheCurrentModesDrawSize)
{
    const CullCase& c = GetParam();
    SprMngr.uiMode = c.uiMode;
    GameOpt.SpritesZoom = c.zoom;
    EXPECT_EQ(IsSpriteOutsideDrawArea(c.x, c.y, c.w, c.h), c.culled);
}

// Touching an edge still counts as inside. A sprite 32 wide at x -32 ends on 0 and is kept, while
// at -33 it ends on -1 and is culled. In map mode the limit is the real size times the zoom: 2560
// * 0.5 = 1280, so x 1300 is culled.
const CullCase cullCases[] = {
    {"map_mode_beyond_interface_width", false, 1.0f, 2000, 100, 32, 16, false},
    {"ui_mode_beyond_interface_width", true, 1.0f, 2000, 100, 32, 16, true},
    {"left_edge_on_draw_width", false, 1.0f, 2560, 100, 32, 16, false},
    {"left_edge_past_draw_width", false, 1.0f, 2561, 100, 32, 16, true},
    {"right_edge_on_zero", false, 1.0f, -32, 100, 32, 16, false},
    {"right_edge_left_of_zero", false, 1.0f, -33, 100, 32, 16, true},
    {"top_on_draw_height", false, 1.0f, 100, 1440, 32, 16, false},
    {"top_past_draw_height", false, 1.0f, 100, 1441, 32, 16, true},
    {"bottom_above_zero", false, 1.0f, 100, -17, 32, 16, true},
    {"ui_mode_top_past_interface_height", true, 1.0f, 100, 721, 32, 16, true},
    // Map pixels over the zoom: at 2.0 the real window spans 5120 map pixels across.
    {"zoom_out_reaches_further", false, 2.0f, 5000, 100, 32, 16, false},
    {"zoom_in_reaches_less", false, 0.5f, 1300, 100, 32, 16, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CullTable, ::testing::ValuesIn(cullCases),
                         CaseName());

struct ContourCase {
    const char* name;
    float zoom;
    // True makes the rule ignore the zoom, so the same position can be on screen for a sprite and
    // off it for a model.
    bool model3d;
    int x, y, w, h;
    bool off;
};

class ContourTable : public CullingTest, public ::testing::WithParamInterface<ContourCase> {};

TEST_P(ContourTable, OnScreenAtTheRealSize)
{
    const ContourCase& c = GetParam();
    GameOpt.SpritesZoom = c.zoom;
    SprMngr.uiMode = 1;  // the mode does not matter: contours live at the real size
    EXPECT_EQ(IsContourOffRealScreen(c.x, c.y, c.w, c.h, c.model3d), c.off);
}

// A contour reaches one pixel beyond its sprite on each side. At x 2561 the left margin lies on
// 2560, the first column past the window, so it is off; at -21 with width 20 the right margin lies
// on 0 and it stays.
const ContourCase contourCases[] = {
    {"beyond_interface_width", 1.0f, false, 2000, 700, 20, 20, false},
    {"touches_by_its_left_margin", 1.0f, false, 2560, 100, 20, 20, false},
    {"left_margin_on_real_width", 1.0f, false, 2561, 100, 20, 20, true},
    {"touches_by_its_right_margin", 1.0f, false, -21, 100, 20, 20, false},
    {"right_margin_left_of_window", 1.0f, false, -22, 100, 20, 20, true},
    {"touches_by_its_top_margin", 1.0f, false, 100, 1440, 20, 20, false},
    {"top_margin_on_real_height", 1.0f, false, 100, 1441, 20, 20, true},
    {"bottom_margin_above_window", 1.0f, false, 100, -22, 20, 20, true},
    {"zoom_widens_the_real_window", 2.0f, false, 5000, 100, 20, 20, false},
    {"model_tested_at_zoom_one", 2.0f, true, 5000, 100, 20, 20, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ContourTable, ::testing::ValuesIn(contourCases),
                         CaseName());

struct ClampCase {
    const char* name;
    Rect model;
    Rect contour;
};

class ModelContourTable : public CullingTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ModelContourTable, WidenedByFiveAndClampedToTheRealWindow)
{
    EXPECT_EQ(ContourRectFor3d(GetParam().model), GetParam().contour);
}

// The limits lie one pixel outside the window, -1 on the left and top, 2561 and 1441 on the right
// and bottom. So 2700 + 5 becomes 2561 and -100 - 5 becomes -1. A model wholly past the corner
// shrinks to a rectangle without area at that corner.
const ClampCase clampCases[] = {
    {"inside", {100, 200, 300, 400}, {95, 195, 305, 405}},
    {"past_right_and_bottom", {2500, 1400, 2700, 1600}, {2495, 1395, 2561, 1441}},
    {"past_left_and_top", {-100, -50, 40, 60}, {-1, -1, 45, 65}},
    {"beyond_interface_size_kept", {1200, 650, 1400, 800}, {1195, 645, 1405, 805}},
    {"wholly_off_window", {3000, 2000, 3100, 2100}, {2561, 1441, 2561, 1441}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModelContourTable, ::testing::ValuesIn(clampCases),
                         CaseName());

}  // namespace
