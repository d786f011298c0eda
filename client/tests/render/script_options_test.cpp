// Game options that the game folder's start script writes, seen in the client's frame: the map
// pass's tiles and the mouse cursor.
#include "render_fixture.h"

#include "../named_cases.h"
#include "../work_folder.h"
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/map_file.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace {

using case_printing::operator<<;

constexpr uint32_t kTile = 0xFFFF00FF;
constexpr uint32_t kDefaultCursor = 0xFFE0E0E0;

struct Written {
    const char* name;
    const char* startBody;  // what the start script writes; empty: nothing
    bool tileDrawn;
    bool cursorDrawn;
};

class WrittenOptions : public RenderTest, public ::testing::WithParamInterface<Written> {
protected:
    // A client on a 30 x 30 map whose centre hex has a tile, the mouse over the window.
    std::vector<uint32_t> Frame()
    {
        WriteTextFile("data/scripts/client.lst", "options.fos\n");
        WriteTextFile("data/scripts/options.fos",
                      std::string("void start() { ") + GetParam().startBody + " }\n");
        Open({800, 600, 100});
        Self = &client;
        EXPECT_TRUE(client.Init());
        MapData map;
        map.Width = map.Height = 30;
        EXPECT_TRUE(client.HexMngr.LoadMap(map, {}));
        *client.HexMngr.AddTile(client.HexMngr.GetField(15, 15), false) =
            TileEntry{SolidSprite(32, 16, kTile), 0, 0, 0};
        client.HexMngr.ResizeView();
        client.HexMngr.FindSetCenter(15, 15);
        client.SetMousePosition(100, 100);
        for (uint32_t start = SDL_GetTicks(); SDL_GetTicks() - start < 10000;)
            if (!client.MainLoop() || GameOpt.MouseX == 100)
                break;
        EXPECT_EQ(GameOpt.MouseX, 100);
        EXPECT_TRUE(client.MainLoop());
        return FramePixels();
    }
    void TearDown() override
    {
        client.Finish();
        RenderTest::TearDown();
    }
    ScopedWorkFolder folder;
    DAClient client;
};

TEST_P(WrittenOptions, ShowInTheFrame)
{
    const std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kTile) > 0, GetParam().tileDrawn);
    // The arrow's tip is at the mouse.
    const Rect cursor = Extent(pixels, frameWidth, kDefaultCursor);
    EXPECT_EQ(cursor.R > cursor.L && cursor.L >= 100 && cursor.T >= 100, GetParam().cursorDrawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenOptions,
                         ::testing::Values(Written{"Unwritten", "", true, true},
                                           Written{"ShowTileOff", "__ShowTile = false;", false,
                                                   true},
                                           Written{"HideCursorOn", "__HideCursor = true;", true,
                                                   false}),
                         CaseName());

}  // namespace
