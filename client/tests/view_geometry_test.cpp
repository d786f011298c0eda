// The view at the real window size: its columns and rows, its corner cells, which sprites it
// shows, and that the interface size changes none of it.
#include "drossmoor/view_geometry.h"
#include "engine/render/sprite_manager.h"
#include "named_cases.h"
#include "view_test.h"

#include <gtest/gtest.h>

namespace {

using case_printing::operator<<;

// The columns and rows are expected unchanged at each UI scale the test tries.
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
        // The origin is the zoomed window width in map pixels, cut to an integer: 2560 at zoom
        // 0.975 gives 2496.
        EXPECT_EQ(ViewRowsOriginX(), static_cast<int>(c.realWidth * c.zoom));
    }
}

// A partial hex counts as a whole one before the zoom is applied, and the product is then
// truncated. For odd_hexes_zoom_out, 1000 / 13 rounds up to 77 rows, and 77 * 1.5 = 115.5 gives
// 115; zooming first and rounding up last would give 116.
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
    // With 80 columns and 120 rows the corners are the first and last column of the two top and
    // two bottom rows.
    const ViewCell expected[8] = {{0, 0},   {0, 79},   {1, 0},   {1, 79},
                                  {118, 0}, {118, 79}, {119, 0}, {119, 79}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i].Row, expected[i].Row) << i;
        EXPECT_EQ(corners[i].Col, expected[i].Col) << i;
    }
    GameOpt.ScreenWidth = 2000;  // the interface size alone changes nothing
    EXPECT_TRUE(IsViewCornerCell(119, 79));
    EXPECT_FALSE(IsViewCornerCell(2, 0));
    // An interface size of 1280 x 720 would have 40 columns and 60 rows, making this its last
    // corner; at the real size it lies mid-view.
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

// Touching an edge still counts as visible, so the edge cases come in pairs one pixel apart. At oy
// 1488 the top is 1488 - 48 = 1440, exactly the window height; at 1489 it is past it. At ox -54
// the right side is -54 + 54 = 0, and -55 puts it outside.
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
    // The pointer does not lead to a real Animation3d, so the visibility test must not dereference
    // it.
    model.Anim3d = reinterpret_cast<Animation3d*>(&model);  // only its presence counts
    // A position this far out passes only because a 3D sprite is accepted without comparing its
    // edges with the window.
    EXPECT_TRUE(IsSpriteVisibleInView(-100000, -100000, &model));
    SpriteInfo flat;
    flat.Width = flat.Height = 10;
    // At zoom 2 the window spans 5120 map pixels across.
    GameOpt.SpritesZoom = 2.0f;
    // With no offset the left edge is 5000 - 5 - 32 = 4963, inside 5120 but beyond the 2560 of
    // zoom 1 below.
    EXPECT_TRUE(IsSpriteVisibleInView(5000, 100, &flat));
    GameOpt.SpritesZoom = 1.0f;
    EXPECT_FALSE(IsSpriteVisibleInView(5000, 100, &flat));
}

TEST_F(ViewTest, InterfaceSizeChangesNoViewGeometry)
{
    SetWindow({2560, 1440}, 200);
    LoadBoxMap(300, 300);
    hex->FindSetCenter(150, 150);
    // This has to be a copy, as the rebuild below replaces the field it is compared with.
    std::vector<ViewField> before = hex->GetViewField();
    GameOpt.ScreenWidth = 640;
    GameOpt.ScreenHeight = 360;
    // Both calls run after the interface size changes, so any dependence on it would show up in
    // the rebuilt field.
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
    // The field is stored row by row, v cells to a row, so the index skips the top margin's rows,
    // then the left margin and one more cell.
    const ViewField& first =
        after[static_cast<size_t>(hex->GetMarginTop()) * v + hex->GetMarginLeft() + 1];
    EXPECT_EQ(first.ScrX, 0);
    EXPECT_EQ(first.ScrY, 0);
    // The centre hex lies half the view from the first cell: 80 / 2 = 40 columns and 120 / 2 = 60
    // rows, so hex (110, 90) is expected here.
    EXPECT_EQ(first.HexX, 150 - 40);
    EXPECT_EQ(first.HexY, 150 - 60);
}

}  // namespace
