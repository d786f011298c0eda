// The map pass's fixture: a hex manager on a map of the test's own at 2560 x 1440 real pixels,
// UI scale 200, and the map pass drawn into the frame.
#pragma once

#include "engine/hex_manager.h"
#include "engine/map_file.h"
#include "render_fixture.h"

#include <memory>
#include <vector>

constexpr uint32_t kMarked = 0xFFFF00FF;

class MapPassTest : public RenderTest {
protected:
    void SetUp() override { Open({2560, 1440, 200}); }
    void TearDown() override
    {
        hex.reset();
        RenderTest::TearDown();
    }
    // A 200 x 200 map without tiles, viewed around (100, 100).
    void LoadEmptyMap()
    {
        MapData map;
        map.MapId = 3;
        map.Width = map.Height = 200;
        hex = std::make_unique<HexManager>();
        ASSERT_TRUE(hex->LoadMap(map, {}));
        hex->RebuildMap(100, 100);
    }
    // The screen-area cell (row, column) of the current view.
    const ViewField& Cell(int row, int col)
    {
        const int v = hex->GetViewWidth();
        return hex->GetViewField()[static_cast<size_t>(hex->GetMarginTop() + row) * v +
                                   hex->GetMarginLeft() + col + 1];
    }
    std::vector<uint32_t> DrawMapPass() { return DrawMapPassOf(*hex); }
    std::vector<uint32_t> DrawMapPassOf(HexManager& map)
    {
        EXPECT_TRUE(SprMngr.BeginScene(0xFF000000));
        SprMngr.SetUiMode(false);
        EXPECT_TRUE(map.DrawMap());
        SprMngr.SetUiMode(true);
        SprMngr.Flush();
        return FramePixels();
    }
    std::unique_ptr<HexManager> hex;
};
