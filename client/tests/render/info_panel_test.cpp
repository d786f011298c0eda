// The help texts over a real frame read back from the window: the information panel in
// interface pixels at (10, 10), only once the player's critter is on the map; and the custom
// calls that need a window (full screen, screenshot).
#include "render_fixture.h"

#include "../named_cases.h"
#include "../script_fixture.h"
#include "../work_folder.h"
#include "drossmoor/script_coords.h"
#include "engine/client.h"
#include "engine/critter.h"
#include "engine/custom_call.h"
#include "engine/game_options.h"
#include "engine/map_file.h"
#include "engine/script.h"

#include <angelscript.h>

#include <filesystem>

using namespace AngelScript;

namespace {

using case_printing::operator<<;

constexpr uint32_t changed = 0xFFFFFFFF;

class HelpTexts : public RenderTest {
protected:
    void Start(Screen screen, bool chosen)
    {
        CopyShippedFont();
        Open(screen);
        Self = &client;
        ASSERT_TRUE(client.Init());
        MapData map;
        map.Width = 30;
        map.Height = 30;
        ASSERT_TRUE(client.HexMngr.LoadMap(map, {}));
        auto* crit = new CritterCl();
        crit->Id = 1;
        crit->HexX = crit->HexY = 15;
        crit->Flags = chosen ? FCRIT_CHOSEN | FCRIT_PLAYER : 0;
        crit->Name = "Wanderer of the wastes";
        client.HexMngr.AddCritter(crit);
        client.HexMngr.ResizeView();
        client.HexMngr.FindSetCenter(15, 15);
    }
    std::vector<uint32_t> Frame(bool helpInfo, int& w)
    {
        GameOpt.HelpInfo = helpInfo;
        EXPECT_TRUE(client.MainLoop());
        std::vector<uint32_t> pixels;
        int h = 0;
        EXPECT_TRUE(SprMngr.ReadWindowPixels(pixels, w, h));
        return pixels;
    }
    // Where a frame with the help information differs from one without it.
    Rect DrawnPanel()
    {
        int w = 0;
        std::vector<uint32_t> without = Frame(false, w);
        std::vector<uint32_t> with = Frame(true, w);
        for (size_t i = 0; i < with.size() && i < without.size(); ++i)
            with[i] = with[i] != without[i] ? changed : 0;
        return Extent(with, w, changed);
    }
    void TearDown() override
    {
        client.Finish();
        RenderTest::TearDown();
    }
    ScopedWorkFolder folder;
    DAClient client;
};

struct PanelPlace {
    const char* name;
    Screen screen;
    int corner;  // (10, 10) in real pixels
};

class PanelPlaces : public HelpTexts, public ::testing::WithParamInterface<PanelPlace> {};

TEST_P(PanelPlaces, StartsAtTenTenInterfacePixels)
{
    const PanelPlace& c = GetParam();
    Start(c.screen, true);
    Rect grey = DrawnPanel();
    // The first glyph's ink starts a few pixels right of and below the text's corner.
    EXPECT_GE(grey.L, c.corner);
    EXPECT_LE(grey.L, c.corner + c.corner / 2);
    EXPECT_GE(grey.T, c.corner);
    EXPECT_LE(grey.T, c.corner * 2);
    // Seventeen lines: the block reaches far down, the longest line is short.
    EXPECT_GT(grey.H(), 14 * c.corner);
}

INSTANTIATE_TEST_SUITE_P(Scales, PanelPlaces,
                         ::testing::Values(PanelPlace{"Scale100", {800, 600, 100}, 10},
                                           PanelPlace{"Scale200", {1600, 1200, 200}, 20}),
                         CaseName());

TEST_F(HelpTexts, NoPanelBeforeThePlayersCritterExists)
{
    Start({800, 600, 100}, false);
    EXPECT_EQ(DrawnPanel(), Rect{});
}

// The name's rectangle, measured with the client's font, reaches scripts with x and w (and y
// and h) each converted on its own.
TEST_F(HelpTexts, NameRectangleReachesScriptsInInterfacePixels)
{
    Start({1920, 1080, 150}, true);
    CritterCl* crit = client.HexMngr.GetChosen();
    int x, y, w, h, lines;
    ASSERT_TRUE(client.GetNameTextInfo(*crit, x, y, w, h, lines));
    ASSERT_GT(w, 30);
    ASSERT_GT(h, 5);
    EXPECT_EQ(lines, 1);
    bool visible = false;
    int sx, sy, sw, sh, sl;
    DAClient::SScriptFunc::Crit_GetNameTextInfo(crit, visible, sx, sy, sw, sh, sl);
    EXPECT_TRUE(visible);
    EXPECT_EQ(sx, x * 2 / 3);
    EXPECT_EQ(sy, y * 2 / 3);
    EXPECT_EQ(sw, w * 2 / 3);
    EXPECT_EQ(sh, h * 2 / 3);
    EXPECT_EQ(sl, 1);
}

// A script measures its text with the client's font, as the interface draws it.
TEST_F(HelpTexts, ScriptsMeasureTextWithTheClientsFont)
{
    WriteTextFile("data/scripts/client.lst", "measure.fos\n");
    WriteTextFile("data/scripts/measure.fos", R"(
int tw = -1, th = -1, lines = -1;
void measure() { string text = "Wanderer of the wastes"; GetTextInfo(text, 60, 0, 0, 0, tw, th, lines); }
)");
    Start({1920, 1080, 150}, true);
    asIScriptModule* module = Script::GetEngine()->GetModule("client");
    ASSERT_TRUE(Script::RunFunction(module, "void measure()"));
    int tw, th, lines;
    ASSERT_TRUE(SprMngr.GetTextInfo(60, 0, "Wanderer of the wastes", 0, 0, tw, th, lines));
    EXPECT_GE(lines, 2) << "wrapped at 60 pixels";
    EXPECT_EQ(Global<int>(module, "lines"), lines);
    EXPECT_EQ(Global<int>(module, "tw"), tw);
    EXPECT_EQ(Global<int>(module, "th"), th);
}

TEST_F(HelpTexts, ScreenshotIsAFileInTheGameFolder)
{
    Start({800, 600, 100}, true);
    ASSERT_TRUE(client.MainLoop());
    EXPECT_EQ(RunCustomCall("SaveScreenshot", " "), "OK");
    int pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".png") {
            ++pngs;
            EXPECT_EQ(ReadFile(entry.path().string()).substr(1, 3), "PNG");
        }
    EXPECT_EQ(pngs, 1);
}

// At the display's own size: full screen is refused at a size the display has no mode of.
TEST_F(HelpTexts, SetFullscreenSwitchesOnlyForTrue)
{
    Start({2560, 1440, 200}, true);
    const char* windowed[] = {"SetFullscreen true", "SetFullscreen 1", "SetFullscreen False"};
    for (const char* call : windowed) {
        GameOpt.FullScr = true;
        RunCustomCall(call, " ");
        EXPECT_FALSE(GameOpt.FullScr) << call;
    }
    RunCustomCall("SetFullscreen True", " ");
    EXPECT_TRUE(GameOpt.FullScr);
    RunCustomCall("SetFullscreen", " ");
    EXPECT_TRUE(GameOpt.FullScr) << "the command alone changes nothing";
    EXPECT_EQ(Script::GetLastError(), "Invalid custom call command.");
    RunCustomCall("SetFullscreen False", " ");
}

}  // namespace
