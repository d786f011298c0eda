// Client scripts in the game folder ask what lies under interface-pixel points of a real frame:
// the point is converted to real pixels before the map's lookup, and the cursor over the
// interface hides the map unless the script ignores the interface.
#include "render_fixture.h"

#include "../script_fixture.h"
#include "../work_folder.h"
#include "drossmoor/real_mouse.h"
#include "engine/client.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/item.h"
#include "engine/map_file.h"
#include "engine/script.h"

#include <angelscript.h>

using namespace AngelScript;

namespace {

constexpr char lookupScript[] = R"(
int item, itemUnconverted, critAtItem, crit, overInterface, ignoring, hexFound, hx, hy;
int Id(ItemCl@ i) { return i is null ? 0 : int(i.Id); }
int Id(CritterCl@ c) { return c is null ? 0 : int(c.Id); }
void start() {}
void ask() {
    item = Id(GetMonitorItem(640, 360));
    itemUnconverted = Id(GetMonitorItem(960, 540));
    critAtItem = Id(GetMonitorCritter(640, 360));
    int x, y;
    GetHexPos(20, 15, x, y);
    crit = Id(GetMonitorCritter(x, y - 4));
    uint16 h, v;
    hexFound = GetMonitorHex(0, 0, h, v) ? 1 : 0;
    hx = h;
    hy = v;
}
void placeCursor() { CustomCall("SetCursorPos"); }
void askOverInterface() {
    overInterface = Id(GetMonitorItem(640, 360));
    ignoring = Id(GetMonitorItem(640, 360, true));
}
)";

class MapLookupScripts : public RenderTest {
protected:
    void SetUp() override
    {
        Open({1920, 1080, 150});
        Self = &client;
        WriteTextFile("data/scripts/client.lst", "lookup.fos\n");
        WriteTextFile("data/scripts/lookup.fos", lookupScript);
        ASSERT_TRUE(client.Init());
        MapData map;
        map.Width = 40;
        map.Height = 30;
        ASSERT_TRUE(client.HexMngr.LoadMap(map, {}));
        client.HexMngr.ResizeView();
        const uint32_t picture = SolidSprite(24, 24, 0xFFFF0000);
        client.HexMngr.AddItem(7, &proto, 12, 9, picture);
        auto* crit = new CritterCl();
        crit->Id = 5;
        crit->HexX = 20;
        crit->HexY = 15;
        crit->SprId = picture;
        client.HexMngr.AddCritter(crit);
        client.HexMngr.FindSetCenter(16, 12);
        // The item's hex centre at real (960, 550): its picture covers real (960, 540).
        int mx = 0, my = 0;
        ASSERT_TRUE(client.HexMngr.GetHexCurrentPosition(12, 9, mx, my));
        client.HexMngr.ScrOx = 960 - mx - GameOpt.MapHexWidth / 2;
        client.HexMngr.ScrOy = 550 - my - GameOpt.MapHexHeight / 2;
        module = Script::GetEngine()->GetModule("client");
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        client.Finish();
        RenderTest::TearDown();
    }
    int Global(const char* name) { return ::Global<int>(module, name); }

    ScopedWorkFolder folder;
    ProtoItem proto{1, ITEM_TYPE_MISC};
    DAClient client;
    asIScriptModule* module = nullptr;
};

TEST_F(MapLookupScripts, PointsAreConvertedToRealPixelsBeforeTheLookup)
{
    // The cursor away from the interface panel, over the item's hex.
    GameOpt.MouseX = 640;
    GameOpt.MouseY = 366;
    RealMouseX = 960;
    RealMouseY = 550;
    ASSERT_TRUE(Script::RunFunction(module, "void ask()"));
    EXPECT_EQ(Global("item"), 7);
    EXPECT_EQ(Global("itemUnconverted"), 0);
    EXPECT_EQ(Global("critAtItem"), 0) << "at most one of the two";
    EXPECT_EQ(Global("crit"), 5) << "GetHexPos and GetMonitorCritter meet";
    // The hex under the cursor; the point passed, (0, 0), is not read.
    EXPECT_EQ(Global("hexFound"), 1);
    EXPECT_EQ(Global("hx"), 12);
    EXPECT_EQ(Global("hy"), 9);
}

TEST_F(MapLookupScripts, SetCursorPosPlacesTheHexCursorAtTheRealMouse)
{
    GameOpt.MouseX = 640;  // interface pixels: read as real they would name another hex
    GameOpt.MouseY = 366;
    RealMouseX = 960;
    RealMouseY = 550;
    ASSERT_TRUE(Script::RunFunction(module, "void placeCursor()"));
    EXPECT_EQ(client.HexMngr.CursorHexX, 12);
    EXPECT_EQ(client.HexMngr.CursorHexY, 9);
}

TEST_F(MapLookupScripts, CursorOverTheInterfaceHidesTheMapUnlessIgnored)
{
    GameOpt.MouseX = 20;  // on the interface panel at (10, 10)
    GameOpt.MouseY = 20;
    ASSERT_TRUE(Script::RunFunction(module, "void askOverInterface()"));
    EXPECT_EQ(Global("overInterface"), 0);
    EXPECT_EQ(Global("ignoring"), 7);
}

}  // namespace
