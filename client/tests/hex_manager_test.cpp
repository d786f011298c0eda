// The hex manager's view as the player moves it: the zoom change, the view's budget, the
// hexes' screen positions, and scrolling.
#include "drossmoor/view_geometry.h"
#include "engine/critter.h"
#include "view_test.h"

#include <gtest/gtest.h>

namespace {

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

// The hex under a point is looked up in the few view entries that can hold it: the answer is
// the walk over the whole view's, for both geometries, off-centre views, scrolling, zoom, hexes
// off the map and points off the view, and after the hex size changed without a new layout.
TEST_F(ViewTest, HexUnderAPointIsWhatAWalkOverTheWholeViewFinds)
{
    struct Geometry {
        bool hexagonal;
        int width, height, lineHeight;
        float zoom;
        int scrollX, scrollY;
    };
    SetWindow({800, 600});
    for (Geometry g :
         {Geometry{true, 32, 16, 12, 1.0f, 0, 0}, Geometry{true, 32, 16, 12, 0.65f, -7, 5},
          Geometry{false, 24, 24, 24, 1.0f, 11, -13}, Geometry{true, 48, 24, 10, 1.5f, 3, 3}}) {
        GameOpt.MapHexagonal = g.hexagonal;
        GameOpt.MapHexWidth = g.width;
        GameOpt.MapHexHeight = g.height;
        GameOpt.MapHexLineHeight = g.lineHeight;
        GameOpt.SpritesZoom = g.zoom;
        LoadBoxMap(120, 90);
        hex->RebuildMap(10, 80);  // the view reaches off the map's left and bottom edges
        hex->ScrOx = g.scrollX;
        hex->ScrOy = g.scrollY;
        for (int sized = 0; sized < 2; ++sized) {
            if (sized)
                GameOpt.MapHexWidth += 9;  // boxes wider than the layout's column step
            const float w = static_cast<float>(GameOpt.MapHexWidth);
            const float h = static_cast<float>(GameOpt.MapHexHeight);
            const float rowWeight =
                g.hexagonal ? w * 0.8660254f / static_cast<float>(g.lineHeight) : 1.0f;
            int mismatches = 0, hits = 0;
            for (int y = -40; y < RealScreenHeight + 40; y += 7)
                for (int x = -40; x < RealScreenWidth + 40; x += 5) {
                    const float mx = static_cast<float>(x) * g.zoom;
                    const float my = static_cast<float>(y) * g.zoom;
                    bool expected = false;
                    float best = 0.0f;
                    int ex = 0, ey = 0;
                    for (const ViewField& vf : hex->GetViewField()) {
                        if (!hex->IsHexOnMap(vf.HexX, vf.HexY))
                            continue;
                        const float left = static_cast<float>(vf.ScrX + hex->ScrOx);
                        const float top = static_cast<float>(vf.ScrY + hex->ScrOy);
                        if (mx < left || my < top || mx >= left + w || my >= top + h)
                            continue;
                        const float dx = mx - (left + w / 2.0f);
                        const float dy = (my - (top + h / 2.0f)) * rowWeight;
                        if (!expected || dx * dx + dy * dy < best) {
                            best = dx * dx + dy * dy;
                            expected = true;
                            ex = vf.HexX;
                            ey = vf.HexY;
                        }
                    }
                    uint16_t hx = 0, hy = 0;
                    const bool got = hex->GetHexPixel(x, y, hx, hy);
                    hits += got;
                    if (got != expected || (got && (hx != ex || hy != ey)))
                        if (++mismatches <= 3)
                            ADD_FAILURE() << "point " << x << ", " << y << ": " << got << " " << hx
                                          << ", " << hy << " against " << expected << " " << ex
                                          << ", " << ey << " (hexagonal " << g.hexagonal
                                          << ", zoom " << g.zoom << ", wider " << sized << ")";
                }
            EXPECT_GT(hits, 1000);
        }
    }
    uint16_t hx = 0, hy = 0;
    EXPECT_FALSE(hex->GetHexPixel(1 << 30, -(1 << 30), hx, hy));
}

// The player's own critter is the one marked so, whenever it was marked and whatever left.
TEST_F(ViewTest, ChosenIsTheMarkedCritterWhileItStaysMarkedAndOnTheMap)
{
    LoadBoxMap(20, 20);
    auto add = [&](uint32_t id, uint16_t x, uint32_t flags) {
        auto* crit = new CritterCl();
        crit->Id = id;
        crit->HexX = x;
        crit->HexY = 3;
        crit->Flags = flags;
        hex->AddCritter(crit);
        return crit;
    };
    add(1, 1, 0);
    EXPECT_EQ(hex->GetChosen(), nullptr);
    CritterCl* player = add(2, 2, FCRIT_CHOSEN);
    add(3, 3, 0);
    EXPECT_EQ(hex->GetChosen(), player);
    player->Flags = 0;
    EXPECT_EQ(hex->GetChosen(), nullptr);
    CritterCl* other = hex->GetCritter(3);
    other->Flags = FCRIT_CHOSEN;
    EXPECT_EQ(hex->GetChosen(), other);
    player->Flags = FCRIT_CHOSEN;
    other->Flags = 0;
    EXPECT_EQ(hex->GetChosen(), player);
    hex->RemoveCritter(player);
    EXPECT_EQ(hex->GetChosen(), nullptr);
    CritterCl* again = add(4, 4, FCRIT_CHOSEN);
    EXPECT_EQ(hex->GetChosen(), again);
    hex->UnloadMap();
    EXPECT_EQ(hex->GetChosen(), nullptr);
}

}  // namespace
