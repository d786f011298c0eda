// Screen points between the game's scripts and the hex map: the conversions, and "GetHexPos"
// and a critter's "GetNameTextInfo" as client scripts in the game folder see them.
#include "drossmoor/options.h"
#include "drossmoor/script_coords.h"
#include "engine/client.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "engine/script.h"
#include "engine/script_string.h"
#include "named_cases.h"
#include "script_fixture.h"
#include "work_folder.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <climits>

using namespace AngelScript;

namespace {

using case_printing::operator<<;

// UI scale 150 on 1920 x 1080: interface 1280 x 720, factors 2/3 and 3/2.
void Scale150()
{
    // Set by hand, with no window opened. The sizes must stay in step on both axes: 1280 / 1920
    // and 720 / 1080 are both 2/3.
    RealScreenWidth = 1920;
    RealScreenHeight = 1080;
    UiScale = 150;
    GameOpt.ScreenWidth = 1280;
    GameOpt.ScreenHeight = 720;
}

TEST(ScriptCoords, ConvertWithOneMultiplicationAndOneTruncatingDivision)
{
    Scale150();
    EXPECT_EQ(RealToInterfaceX(960), 640);
    EXPECT_EQ(RealToInterfaceY(540), 360);
    EXPECT_EQ(InterfaceToRealX(640), 960);
    EXPECT_EQ(InterfaceToRealY(360), 540);
    // Toward zero: -2.67 is -2, not -3.
    EXPECT_EQ(RealToInterfaceX(-4), -2);
    EXPECT_EQ(InterfaceToRealY(-1), -1);
    // A round trip can lose a pixel.
    EXPECT_EQ(RealToInterfaceX(1001), 667);
    // 1001 * 1280 / 1920 is 667.33, cut to 667; back again, 667 * 1920 / 1280 is 1000.5, cut to
    // 1000.
    EXPECT_EQ(InterfaceToRealX(667), 1000);
    // Products past 32 bits stay exact; results past them saturate.
    EXPECT_EQ(RealToInterfaceX(3000000), 2000000);
    // The product above is 3840000000, more than a signed 32-bit int holds, though its quotient
    // fits. Here the quotient itself, about 3.2 billion, does not fit and is clamped.
    EXPECT_EQ(InterfaceToRealX(INT_MAX), INT_MAX);
    EXPECT_EQ(InterfaceToRealY(INT_MIN), INT_MIN);

    // UiScale is still 150, so getting the same number back shows that the factors follow the two
    // screen sizes.
    GameOpt.ScreenWidth = RealScreenWidth;
    GameOpt.ScreenHeight = RealScreenHeight;
    EXPECT_EQ(RealToInterfaceX(1001), 1001);
    EXPECT_EQ(InterfaceToRealY(-7), -7);
}

// Each test calls LoadMap itself, so that a script can also be run with no map.
class MapScripts : public ClientScriptTest {
protected:
    void SetUp() override
    {
        ClientScriptTest::SetUp();
        Scale150();
    }

    // Valid hexes run from (0, 0) to (39, 29). A failed assertion leaves only this helper, not the
    // test that called it.
    void LoadMap()
    {
        MapData map;
        map.Width = 40;
        map.Height = 30;
        ASSERT_TRUE(client.HexMngr.LoadMap(map, {}));
        client.HexMngr.ResizeView();
        client.HexMngr.FindSetCenter(20, 15);
    }
    // Places the scroll offset so that hex (hx, hy)'s centre lies at real (x, y).
    void CentreAtReal(int hx, int hy, int x, int y)
    {
        int mx = 0, my = 0;
        ASSERT_TRUE(client.HexMngr.GetHexCurrentPosition(hx, hy, mx, my));
        const float zoom = GameOpt.SpritesZoom;
        // Solves (mx + ScrOx + MapHexWidth / 2) / zoom = x for ScrOx. For x = 960 at zoom 2 the
        // centre has to lie at 1920 before the zoom is divided out. SpritesZoom must therefore
        // already have its final value.
        client.HexMngr.ScrOx = static_cast<int>(x * zoom) - mx - GameOpt.MapHexWidth / 2;
        client.HexMngr.ScrOy = static_cast<int>(y * zoom) - my - GameOpt.MapHexHeight / 2;
    }
    // Ships the script as the game's client script and loads it; "start" runs on loading.
    asIScriptModule* Load(const std::string& script)
    {
        return LoadClientScript(client, "map.fos", script);
    }
};

// x and y start at 7, which no case expects, so outputs left unwritten show up. Column 40 and row
// 30 are the first ones past the 40 x 30 map.
constexpr char hexPosScript[] = R"(
bool found;
int x = 7, y = 7;
void ask(uint16 hx, uint16 hy) { found = GetHexPos(hx, hy, x, y); }
void start() { ask(12, 9); }
void offMapX() { ask(40, 0); }
void offMapY() { ask(0, 30); }
)";

struct HexPosCase {
    const char* name;
    float zoom;
    int realX, realY;
    int x, y;
};

class HexPos : public MapScripts, public ::testing::WithParamInterface<HexPosCase> {};

TEST_P(HexPos, GivesTheHexCentreInInterfacePixels)
{
    const HexPosCase& c = GetParam();
    // The order matters: CentreAtReal reads the zoom and needs the map, and the script comes last
    // because its start() asks for the position while it loads.
    GameOpt.SpritesZoom = c.zoom;
    LoadMap();
    CentreAtReal(12, 9, c.realX, c.realY);
    asIScriptModule* module = Load(hexPosScript);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(Global<bool>(module, "found"));
    EXPECT_EQ(Global<int>(module, "x"), c.x);
    EXPECT_EQ(Global<int>(module, "y"), c.y);
}

// The zoom 2 case expects the same point as zoom 1, because the hex is centred on the same window
// pixel in both.
const HexPosCase hexPosCases[] = {
    {"WindowMiddle", 1.0f, 960, 540, 640, 360},
    {"WindowMiddleAtZoomTwo", 2.0f, 960, 540, 640, 360},
    {"LeftOfTheWindowTruncatesTowardZero", 1.0f, -4, 540, -2, 360},
    {"RoundTripLoss", 1.0f, 1001, 1001, 667, 667},
};

INSTANTIATE_TEST_SUITE_P(Cases, HexPos, ::testing::ValuesIn(hexPosCases),
                         CaseName());

TEST_F(MapScripts, HexPosOffTheMapOrWithoutAMapIsFalseAtTheOrigin)
{
    // Loaded before LoadMap, so start() asks while there is no map, and the zeros must replace the
    // initial 7s.
    asIScriptModule* module = Load(hexPosScript);
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(Global<bool>(module, "found")) << "no map";
    EXPECT_EQ(Global<int>(module, "x"), 0);
    EXPECT_EQ(Global<int>(module, "y"), 0);

    LoadMap();
    for (const char* call : {"void offMapX()", "void offMapY()"}) {
        // Loading again runs start() on hex (12, 9), which is on the map, so the call that follows
        // has an earlier answer to overwrite.
        module = Load(hexPosScript);
        ASSERT_TRUE(Script::RunFunction(module, call));
        EXPECT_FALSE(Global<bool>(module, "found")) << call;
        EXPECT_EQ(Global<int>(module, "x"), 0) << call;
        EXPECT_EQ(Global<int>(module, "y"), 0) << call;
    }
}

TEST_F(MapScripts, NameTextOfAGoneCritterRaisesThisNullptr)
{
    LoadMap();
    auto* crit = new CritterCl();
    crit->Id = 5;
    crit->HexX = 22;
    crit->HexY = 16;
    crit->Name = "Wanderer";
    client.HexMngr.AddCritter(crit);
    // The global handle outlives start(), so ask() can be run again later. It reads IsNotValid
    // first, because an exception in GetNameTextInfo ends the function.
    asIScriptModule* module = Load(R"(
CritterCl@ kept;
bool visible;
int x = -9, y = -9, w = -9, h = -9, lines = -9;
bool gone;
string seen;
void start() { @kept = GetCritter(5); seen = kept.Id + " " + kept.HexX + " " + kept.HexY; ask(); }
void ask() { gone = kept.IsNotValid; kept.GetNameTextInfo(visible, x, y, w, h, lines); }
)");
    ASSERT_NE(module, nullptr) << Log();
    int rx, ry, rw, rh, rl;
    // Asks the client directly for the same rectangle in real pixels, to compare with what the
    // script received in interface pixels.
    ASSERT_TRUE(client.GetNameTextInfo(*crit, rx, ry, rw, rh, rl));
    EXPECT_EQ(Global<ScriptString>(module, "seen").Text(), "5 22 16");
    EXPECT_FALSE(Global<bool>(module, "gone"));
    EXPECT_TRUE(Global<bool>(module, "visible"));
    EXPECT_EQ(Global<int>(module, "x"), RealToInterfaceX(rx));
    EXPECT_EQ(Global<int>(module, "y"), RealToInterfaceY(ry));
    // An rx of 0 would convert to itself, and the check of x would then pass without any
    // conversion.
    EXPECT_NE(rx, RealToInterfaceX(rx));

    client.HexMngr.RemoveCritter(crit);  // the script's handle keeps the object
    // The first ask() filled x, so it is reset through the reference to tell an untouched output
    // from an old answer.
    Global<int>(module, "x") = -9;
    EXPECT_FALSE(Script::RunFunction(module, "void ask()"));
    EXPECT_TRUE(Global<bool>(module, "gone"));
    EXPECT_EQ(Global<int>(module, "x"), -9) << "outputs untouched";
    // Log() closes the log file before reading it, so it has to come after the call whose message
    // is sought.
    EXPECT_NE(Log().find("DAClient::SScriptFunc::Crit_GetNameTextInfo - Script exception<This "
                         "nullptr.>.\n"),
              std::string::npos);
}

TEST_F(MapScripts, BadArgumentsGetAResultNotACrash)
{
    LoadMap();
    asIScriptModule* module = Load(R"(
int results;
void start() {
    int x, y;
    uint16 hx, hy;
    if (!GetHexPos(65535, 65535, x, y) && x == 0 && y == 0) results++;
    if (GetMonitorItem(-2147483648, 2147483647, true) is null) results++;
    if (GetMonitorCritter(2147483647, -2147483648, true) is null) results++;
    GetMonitorHex(-1, -1, hx, hy, true);
    string big;
    for (int i = 0; i < 100000; i++) big += "x";
    if (CustomCall(big) == "" && CustomCall(big, big) == "") results++;
    if (GetCritter(0) is null) results++;
}
void nullHandle() { CritterCl@ none; bool v; int a, b, c, d, e; none.GetNameTextInfo(v, a, b, c, d, e); }
)");
    ASSERT_NE(module, nullptr);
    // Five checks in start() add to the count; GetMonitorHex adds nothing and only has to return.
    // Were the script stopped midway, the later checks would not run and the count would fall
    // short.
    EXPECT_EQ(Global<int>(module, "results"), 5);
    // The script host stops the script on the null handle before the client is called.
    EXPECT_FALSE(Script::RunFunction(module, "void nullHandle()"));
    EXPECT_NE(Log().find("Null pointer access"), std::string::npos);
}

}  // namespace
