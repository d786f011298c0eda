// Input and picking through the client's own frame loop: real X pointer moves and clicks under
// Xvfb (xdotool) reach the client through SDL; hex, critter and interface lookups by cursor;
// the frame's passes, their mode switches and what they draw, read back from GL.
#include "../named_cases.h"
#include "../work_folder.h"
#include "drossmoor/options.h"
#include "drossmoor/real_mouse.h"
#include "engine/client.h"
#include "engine/critter.h"
#include "engine/custom_call.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/item.h"
#include "engine/keyboard.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "render_fixture.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using case_printing::operator<<;

constexpr uint32_t kGround = 0xFF406040;
constexpr uint32_t kChosenArt = 0xFFE0C040;
constexpr uint32_t kOtherArt = 0xFF4080E0;
constexpr uint32_t kHitChance = 0xFFC80000;
constexpr uint32_t kNameColor = 0xFFE0C890;
constexpr uint32_t kScrollUp = 0xFF70F0D0;
constexpr uint32_t kScrollDown = 0xFF2070C0;
constexpr uint32_t kDefaultCursor = 0xFFE0E0E0;
constexpr uint32_t kLookBorder = 0xFF60E060;
constexpr uint32_t kShootBorder = 0xFFE05050;
constexpr uint32_t kGroupMark = 0xFF40B0FF;
constexpr uint16_t kChosenX = 40, kChosenY = 40;
constexpr uint16_t kOtherX = 44, kOtherY = 40;

class InputTest : public RenderTest {
protected:
    void OpenClient(Screen screen, bool withMap = true, const std::string& script = "")
    {
        CopyShippedFont();
        if (!script.empty()) {
            WriteTextFile("data/scripts/client.lst", "main.das\n");
            WriteTextFile("data/scripts/main.das", script);
        }
        ASSERT_TRUE(LogToFile("client.log"));
        Open(screen);
        GameOpt.FixedFPS = 0;
        ASSERT_TRUE(client.Init());
        client.Input.WalkStepTime = client.Input.RunStepTime = 0;
        SDL_RaiseWindow(SprMngr.MainWindow);
        if (withMap)
            LoadMap();
    }
    void TearDown() override
    {
        client.Finish();
        LogFinish();
        RenderTest::TearDown();
    }
    // `edit` changes the two critters' records before they enter.
    void LoadMap(const std::vector<MapItem>& items = {},
                 const std::function<void(MapCritter& chosen, MapCritter& other)>& edit = {})
    {
        MapData map;
        map.Items = items;
        map.MapId = 2;
        map.Width = map.Height = 80;
        map.Art = {"#FF406040", "#FFE0C040/24x44", "#FF4080E0/24x44"};
        for (uint16_t y = 0; y < map.Height; ++y)
            for (uint16_t x = 0; x < map.Width; ++x)
                map.Tiles.push_back(MapTile{x, y, 0, 0, false, 0, 0});
        client.Net_OnLoadMap(map);
        MapCritter chosen;
        chosen.Id = 1;
        chosen.X = kChosenX;
        chosen.Y = kChosenY;
        chosen.Flags = FCRIT_CHOSEN | FCRIT_PLAYER;
        chosen.Art = 1;
        chosen.Name = "Player";
        MapCritter other = chosen;
        other.Id = 2;
        other.X = kOtherX;
        other.Y = kOtherY;
        other.Flags = 0;
        other.Art = 2;
        other.Name = "Guard";
        if (edit)
            edit(chosen, other);
        client.Net_OnAddCritter(chosen);
        client.Net_OnAddCritter(other);
    }
    // The real pixel at the centre of a hex as the map pass draws it.
    void HexCentre(uint16_t hx, uint16_t hy, int& x, int& y)
    {
        int mx = 0, my = 0;
        ASSERT_TRUE(client.HexMngr.GetHexCurrentPosition(hx, hy, mx, my));
        x = static_cast<int>((mx + client.HexMngr.ScrOx + GameOpt.MapHexWidth / 2) /
                             GameOpt.SpritesZoom);
        y = static_cast<int>((my + client.HexMngr.ScrOy + GameOpt.MapHexHeight / 2) /
                             GameOpt.SpritesZoom);
    }
    // A real point on a critter's picture (24 x 44 standing on its hex centre).
    void OnCritter(uint16_t hx, uint16_t hy, int& x, int& y)
    {
        HexCentre(hx, hy, x, y);
        y -= static_cast<int>(20 / GameOpt.SpritesZoom);
    }
    // Both positions as ParseMouse would set them with the device at real (x, y).
    void PointAt(int x, int y) { SetMouseFromDevice(x, y, RealScreenWidth, RealScreenHeight); }
    static bool Xdo(const std::string& args)
    {
#if defined(_WIN32)
        // Wine starts the host's xdotool (an ELF program) through CreateProcessW but does not
        // report its exit status: started is all it tells; the frames then show the effect.
        std::wstring commandLine(L"xdotool " + std::wstring(args.begin(), args.end()));
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(L"Z:\\usr\\bin\\xdotool", commandLine.data(), nullptr, nullptr, FALSE,
                            0, nullptr, nullptr, &startup, &process))
            return false;
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
#else
        return std::system(("xdotool " + args + " >/dev/null").c_str()) == 0;
#endif
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(client.MainLoop());
    }
    // Frames until the condition holds; false after ten seconds of frames.
    template <typename Condition>
    bool FramesUntil(Condition done)
    {
        for (uint32_t start = SDL_GetTicks(); SDL_GetTicks() - start < 10000;) {
            if (!client.MainLoop())
                return false;
            if (done())
                return true;
        }
        return false;
    }
    // Moves the X pointer to real (x, y) of the window and lets the client see it.
    bool MoveRealPointer(int x, int y)
    {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(SprMngr.MainWindow, &wx, &wy);
        if (!Xdo("mousemove " + std::to_string(wx + x) + " " + std::to_string(wy + y)))
            return false;
        return FramesUntil([&] { return RealMouseX == x && RealMouseY == y; });
    }
    CritterCl* Chosen()
    {
        return client.HexMngr.GetChosen();
    }

    ScopedWorkFolder folder;
    DAClient client;
};

struct ScaleCase {
    const char* name;
    Screen screen;
};

class RealPointer : public InputTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RealPointer, MovesAndClicksReachTheClientAndMoveTheChosenCritter)
{
    const Screen screen = GetParam().screen;
    OpenClient(screen);
    ASSERT_TRUE(Xdo("version")) << "xdotool is needed for real input";
    const uint16_t targetX = kChosenX - 6, targetY = kChosenY + 4;
    int x, y;
    HexCentre(targetX, targetY, x, y);
    ASSERT_TRUE(MoveRealPointer(x, y));
    EXPECT_EQ(GameOpt.MouseX, x * 100 / screen.uiScale);
    EXPECT_EQ(GameOpt.MouseY, y * 100 / screen.uiScale);
    uint16_t hx = 0, hy = 0;
    ASSERT_TRUE(client.FindCursorHex(hx, hy, false));
    EXPECT_EQ(hx, targetX);
    EXPECT_EQ(hy, targetY);

    client.Input.CurCursor = CUR_MOVE;
    ASSERT_TRUE(Xdo("click 1"));
    EXPECT_TRUE(FramesUntil([&] { return Chosen()->HexX == targetX && Chosen()->HexY == targetY; }))
        << "chosen at " << Chosen()->HexX << ", " << Chosen()->HexY;
    ASSERT_EQ(client.Input.Actions.size(), 1u);
    EXPECT_EQ(client.Input.Actions[0].Kind, ActionKind::Move);
}

INSTANTIATE_TEST_SUITE_P(UiScales, RealPointer,
                         ::testing::Values(ScaleCase{"At150", {1920, 1080, 150}},
                                           ScaleCase{"At200", {2560, 1440, 200}}),
                         CaseName());

// With NoobCursor a right press walks the chosen critter as the move cursor does; without it, or
// over the interface, the press moves nobody.
TEST_F(InputTest, NoobCursorRightPressWalksTheChosenCritter)
{
    OpenClient({1920, 1080, 150});
    ASSERT_TRUE(Xdo("version")) << "xdotool is needed for real input";
    client.Input.CurCursor = CUR_DEFAULT;
    const uint16_t targetX = kChosenX - 5, targetY = kChosenY + 2;
    int x, y;
    HexCentre(targetX, targetY, x, y);
    ASSERT_TRUE(MoveRealPointer(x, y));

    GameOpt.NoobCursor = false;
    ASSERT_TRUE(Xdo("click 3"));
    Frames(5);
    EXPECT_TRUE(client.Input.Actions.empty());

    GameOpt.NoobCursor = true;
    ASSERT_TRUE(MoveRealPointer(200, 100));  // on the main panel
    ASSERT_TRUE(Xdo("click 3"));
    Frames(5);
    EXPECT_TRUE(client.Input.Actions.empty());

    ASSERT_TRUE(MoveRealPointer(x, y));
    ASSERT_TRUE(Xdo("click 3"));
    EXPECT_TRUE(FramesUntil([&] { return Chosen()->HexX == targetX && Chosen()->HexY == targetY; }))
        << "chosen at " << Chosen()->HexX << ", " << Chosen()->HexY;
    ASSERT_EQ(client.Input.Actions.size(), 1u);
    EXPECT_EQ(client.Input.Actions[0].Kind, ActionKind::Move);
    EXPECT_EQ(client.Input.Actions[0].HexX, targetX);
    EXPECT_EQ(client.Input.CurCursor, CUR_DEFAULT);
}

// A script's simulated click acts where the device cursor is, then gives back the position and
// the cursor. Without input focus the positions still follow the device, while the frame drops
// the queued presses and tells the scripts, and a simulated click does nothing either.
TEST_F(InputTest, FocusLossKeepsThePositionsAndDropsThePresses)
{
    OpenClient({1920, 1080, 150}, true,
               "void input_lost() { Log(\"input lost at \" + __MouseX + \" \" + __MouseY); }\n"
               "bool key_down(int key) { if (key == 0x2E) MouseClick(5, 5, 0, 1); return false; }\n");
    Self = &client;
    ASSERT_TRUE(Xdo("version")) << "xdotool is needed for real input";
    client.IntVisible = false;
    auto clickFromScript = [&] {
        client.Input.KeyEvents = {{true, 0x2E}};
        client.ParseKeyboard();
    };
    const uint16_t firstX = kChosenX - 5, firstY = kChosenY + 2;
    int x, y;
    HexCentre(firstX, firstY, x, y);
    ASSERT_TRUE(MoveRealPointer(x, y));
    const int mouseX = GameOpt.MouseX, mouseY = GameOpt.MouseY;
    clickFromScript();
    ASSERT_EQ(client.Input.Actions.size(), 1u);
    EXPECT_EQ(client.Input.Actions[0].Kind, ActionKind::Move);
    EXPECT_EQ(client.Input.Actions[0].HexX, firstX);
    EXPECT_EQ(client.Input.Actions[0].HexY, firstY);
    EXPECT_EQ(GameOpt.MouseX, mouseX);
    EXPECT_EQ(GameOpt.MouseY, mouseY);
    EXPECT_EQ(client.Input.CurCursor, CUR_DEFAULT);
    EXPECT_TRUE(FramesUntil([&] { return client.Input.Walk.empty(); }));

    // A window of another program, away from the client's, takes the focus.
    SDL_Window* other = SDL_CreateWindow("drossmoor-other", RealScreenWidth + 380,
                                         RealScreenHeight + 300, 64, 64, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    Frames(2);
    ASSERT_TRUE(Xdo("search --name ^drossmoor-other$ windowfocus"));
    const auto focused = [] {
        return (SDL_GetWindowFlags(SprMngr.MainWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
    };
    EXPECT_TRUE(FramesUntil([&] { return !focused(); })) << "the client kept the focus";
    client.Input.Actions.clear();
    client.Input.CurCursor = CUR_MOVE;
    HexCentre(kChosenX + 4, kChosenY + 6, x, y);
    EXPECT_TRUE(MoveRealPointer(x, y));
    EXPECT_EQ(GameOpt.MouseX, x * 100 / 150);
    EXPECT_EQ(GameOpt.MouseY, y * 100 / 150);
    // (A real click would give the window the focus back.)
    client.Input.MouseEvents = {{true, MOUSE_CLICK_LEFT}, {false, MOUSE_CLICK_LEFT}};
    Frames(1);
    clickFromScript();
    EXPECT_TRUE(client.Input.Actions.empty());
    EXPECT_TRUE(client.Input.MouseEvents.empty());
    EXPECT_EQ(RealMouseX, x);
    EXPECT_EQ(client.Input.CurCursor, CUR_MOVE);
    EXPECT_EQ(GameOpt.MouseX, x * 100 / 150);
    SDL_DestroyWindow(other);
    // The click's own point never became the position: the scripts saw the device's.
    LogFinish();
    const std::string log = ReadTextFile("client.log");
    EXPECT_NE(log.find("Script: input lost at " + std::to_string(x * 100 / 150) + " " +
                       std::to_string(y * 100 / 150) + "\n"),
              std::string::npos);
    EXPECT_EQ(log.find("Script: input lost at 5 5\n"), std::string::npos);
}

TEST_F(InputTest, RealPointerAtTheWindowsLastPixelAndBeyond)
{
    OpenClient({2560, 1440, 200}, false);
    ASSERT_TRUE(MoveRealPointer(2559, 1439));
    EXPECT_EQ(GameOpt.MouseX, 1279);
    EXPECT_EQ(GameOpt.MouseY, 719);
}

TEST_F(InputTest, FingerAtTheEdgeStaysUnclampedUntilParseMouse)
{
    OpenClient({2560, 1440, 200}, false);
    SDL_Event event{};
    event.type = SDL_FINGERUP;
    event.tfinger.x = 1.0f;
    event.tfinger.y = 1.0f;
    client.HandleInputEvent(event);
    EXPECT_EQ(GameOpt.MouseX, 1280);
    EXPECT_EQ(RealMouseX, 2560);
    EXPECT_EQ(RealMouseY, 1440);
    ASSERT_EQ(client.Input.MouseEvents.size(), 1u);
    EXPECT_FALSE(client.Input.MouseEvents[0].Press);
    client.ParseMouse();
    EXPECT_LT(RealMouseX, 2560);
    EXPECT_LT(GameOpt.MouseX, 1280);
}

TEST_F(InputTest, SetMousePositionWarpsTheRealPointer)
{
    OpenClient({1920, 1080, 150}, false);
    client.SetMousePosition(640, 360);
    EXPECT_EQ(RealMouseX, 960);
    EXPECT_EQ(RealMouseY, 540);
    EXPECT_TRUE(FramesUntil([] { return RealMouseX == 960 && GameOpt.MouseX == 640; }));
    EXPECT_EQ(GameOpt.MouseY, 360);
}

// The main panel lies over map hexes: the press is the interface's until it is hidden.
TEST_F(InputTest, InterfacePanelTakesThePressUntilHidden)
{
    OpenClient({2560, 1440, 200});
    client.Input.CurCursor = CUR_MOVE;
    // Interface (100, 50) is real (200, 100), on the panel (interface 10..170 x 10..100).
    uint16_t underX = 0, underY = 0;
    ASSERT_TRUE(client.HexMngr.GetHexPixel(200, 100, underX, underY));
    PointAt(200, 100);
    uint16_t hx = 7, hy = 7;
    EXPECT_FALSE(client.FindCursorHex(hx, hy, false));
    EXPECT_EQ(hx, 0);
    EXPECT_EQ(hy, 0);
    EXPECT_TRUE(client.FindCursorHex(hx, hy, true));

    ASSERT_TRUE(MoveRealPointer(200, 100));
    ASSERT_TRUE(Xdo("click 1"));
    Frames(5);
    EXPECT_TRUE(client.Input.Actions.empty());
    EXPECT_EQ(Chosen()->HexX, kChosenX);

    client.IntVisible = false;
    EXPECT_TRUE(client.FindCursorHex(hx, hy, false));
    EXPECT_EQ(hx, underX);
    EXPECT_EQ(hy, underY);
    ASSERT_TRUE(Xdo("click 1"));
    EXPECT_TRUE(FramesUntil([&] { return Chosen()->HexX == underX && Chosen()->HexY == underY; }));
}

TEST_F(InputTest, WithoutAMapNoPressDoesAnything)
{
    OpenClient({1920, 1080, 150}, false);
    PointAt(960, 540);
    for (int cursor : {CUR_DEFAULT, CUR_MOVE, CUR_USE_ITEM, CUR_USE_WEAPON, CUR_USE_SKILL}) {
        client.Input.CurCursor = cursor;
        client.MapLeftPress();
        EXPECT_TRUE(client.Input.Actions.empty()) << cursor;
        EXPECT_FALSE(client.Input.LMenuTryActivated) << cursor;
    }
    uint16_t hx = 3, hy = 3;
    EXPECT_FALSE(client.FindCursorHex(hx, hy, true));
    EXPECT_EQ(hx + hy, 0);
}

TEST_F(InputTest, UseCursorTargetsOtherCrittersOnly)
{
    OpenClient({2560, 1440, 200});
    client.Input.CurCursor = CUR_USE_WEAPON;
    int x, y;
    OnCritter(kChosenX, kChosenY, x, y);
    PointAt(x, y);
    client.MapLeftPress();
    EXPECT_TRUE(client.Input.Actions.empty());
    EXPECT_EQ(client.Input.TargetCritterId, 0u);

    OnCritter(kOtherX, kOtherY, x, y);
    PointAt(x, y);
    client.MapLeftPress();
    ASSERT_EQ(client.Input.Actions.size(), 1u);
    EXPECT_EQ(client.Input.Actions[0].Kind, ActionKind::UseItemOnCritter);
    EXPECT_EQ(client.Input.Actions[0].TargetId, 2u);
    EXPECT_EQ(client.Input.CurCursor, CUR_USE_WEAPON);
}

// An aimed attack on a critter type without body parts is refused with the engine's text; a
// plain attack on it, or an aimed one on another critter, is set with its aim.
TEST_F(InputTest, AimedAttackNeedsACritterTypeThatCanBeAimedAt)
{
    OpenClient({2560, 1440, 200});
    MapCritter noAim;
    noAim.Id = 3;
    noAim.X = kChosenX - 4;
    noAim.Y = kChosenY;
    noAim.Flags = FCRIT_NO_AIM;
    noAim.Art = 2;
    noAim.Name = "Floater";
    client.Net_OnAddCritter(noAim);
    const std::string refused = "Aim attack is not aviable for this critter type.";
    struct Case {
        uint16_t hx, hy;
        int use, aim;
        bool set;  // the use is set, with aim `aim` for an attack and 0 otherwise
    } cases[] = {
        {kChosenX - 4, kChosenY, 0, 2, false},
        {kChosenX - 4, kChosenY, 0, 0, true},
        {kChosenX - 4, kChosenY, 3, 2, true},  // not an attack use: nothing to aim
        {kOtherX, kOtherY, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hx << "," << c.hy << " use " << c.use << " aim "
                                        << c.aim);
        client.Input.Actions.clear();
        client.Input.TargetCritterId = 0;
        client.MessBox.clear();
        client.Input.CurCursor = CUR_USE_WEAPON;
        client.Input.ActiveItemUse = c.use;
        client.Input.ActiveItemAim = c.aim;
        int x, y;
        OnCritter(c.hx, c.hy, x, y);
        PointAt(x, y);
        client.MapLeftPress();
        EXPECT_EQ(client.Input.CurCursor, CUR_USE_WEAPON);
        if (!c.set) {
            EXPECT_TRUE(client.Input.Actions.empty());
            EXPECT_EQ(client.Input.TargetCritterId, 0u);
            EXPECT_EQ(client.MessBox, std::vector<std::string>{refused});
            continue;
        }
        EXPECT_TRUE(client.MessBox.empty());
        ASSERT_EQ(client.Input.Actions.size(), 1u);
        EXPECT_EQ(client.Input.Actions[0].Kind, ActionKind::UseItemOnCritter);
        EXPECT_EQ(client.Input.Actions[0].TargetId, client.Input.TargetCritterId);
        EXPECT_NE(client.Input.TargetCritterId, 0u);
        EXPECT_EQ(client.Input.Actions[0].Aim, c.use <= 2 ? c.aim : 0);
    }
}

TEST_F(InputTest, SkillCursorReturnsToDefaultEvenOnNothing)
{
    OpenClient({2560, 1440, 200});
    int x, y;
    HexCentre(kChosenX + 2, kChosenY + 6, x, y);
    PointAt(x, y);
    client.Input.CurCursor = CUR_USE_SKILL;
    client.MapLeftPress();
    EXPECT_TRUE(client.Input.Actions.empty());
    EXPECT_EQ(client.Input.CurCursor, CUR_DEFAULT);

    OnCritter(kOtherX, kOtherY, x, y);
    PointAt(x, y);
    client.Input.CurCursor = CUR_USE_SKILL;
    client.MapLeftPress();
    ASSERT_EQ(client.Input.Actions.size(), 1u);
    EXPECT_EQ(client.Input.Actions[0].Kind, ActionKind::SkillOnCritter);
    EXPECT_EQ(client.Input.CurCursor, CUR_DEFAULT);
}

// The item-and-critter lookup at the real mouse finds the item drawn there; the use, skill and
// menu presses act on it by its type.
TEST_F(InputTest, ItemUnderTheRealMouseIsTheTargetOfUseSkillAndMenu)
{
    OpenClient({2560, 1440, 200}, false);
    client.IntVisible = false;
    const std::vector<MapItem> items = {
        {11, 100, ITEM_TYPE_MISC, kChosenX - 4, kChosenY + 4, 2},
        {12, 101, ITEM_TYPE_GENERIC, kChosenX + 2, kChosenY + 6, 2},
        {13, 102, ITEM_TYPE_WALL, kChosenX - 2, kChosenY - 6, 2}};
    LoadMap(items);
    struct Case {
        size_t item;
        int cursor, itemType;
        ActionKind kind;
        bool acts;
    } cases[] = {
        {0, CUR_USE_ITEM, ITEM_TYPE_MISC, ActionKind::UseItemOnItem, true},
        // An attack seeks critters.
        {0, CUR_USE_WEAPON, ITEM_TYPE_WEAPON, ActionKind::UseItemOnItem, false},
        {0, CUR_USE_SKILL, ITEM_TYPE_WEAPON, ActionKind::SkillOnItem, true},
        {1, CUR_USE_SKILL, ITEM_TYPE_WEAPON, ActionKind::SkillOnScenery, true},
        {2, CUR_USE_SKILL, ITEM_TYPE_WEAPON, ActionKind::SkillOnItem, false},  // no skill on walls
    };
    for (const Case& c : cases) {
        const MapItem& it = items[c.item];
        SCOPED_TRACE(testing::Message() << "item " << it.Id << " cursor " << c.cursor);
        int x, y;
        OnCritter(it.X, it.Y, x, y);
        PointAt(x, y);
        ItemCl* item = nullptr;
        CritterCl* crit = nullptr;
        client.HexMngr.GetSmthPixel(RealMouseX, RealMouseY, item, crit);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Id, it.Id);
        EXPECT_EQ(crit, nullptr);

        client.Input.Actions.clear();
        client.Input.TargetItemId = 0;
        client.Input.CurCursor = c.cursor;
        client.Input.ActiveItemType = c.itemType;
        client.MapLeftPress();
        EXPECT_EQ(client.Input.CurCursor, c.cursor == CUR_USE_SKILL ? CUR_DEFAULT : c.cursor);
        if (!c.acts) {
            EXPECT_TRUE(client.Input.Actions.empty());
            continue;
        }
        ASSERT_EQ(client.Input.Actions.size(), 1u);
        EXPECT_EQ(client.Input.Actions[0].Kind, c.kind);
        EXPECT_EQ(client.Input.Actions[0].TargetId, it.Id);
    }

    int x, y;
    OnCritter(items[0].X, items[0].Y, x, y);
    PointAt(x, y);
    client.Input.CurCursor = CUR_DEFAULT;
    client.LMenuFindTarget();
    EXPECT_EQ(client.Input.LMenuMode, 2);
    EXPECT_EQ(client.Input.TargetItemId, items[0].Id);
    EXPECT_EQ(client.Input.TargetCritterId, 0u);
}

// With the mouse at rest the hex cursor's step count follows every step of the walk.
TEST_F(InputTest, StepCountIsRecomputedAtEveryStep)
{
    OpenClient({1920, 1080, 150});
    client.IntVisible = false;
    int x, y;
    HexCentre(kChosenX - 6, kChosenY, x, y);
    PointAt(x, y);
    client.HexMngr.SetCursorPos(RealMouseX, RealMouseY, false, false);
    ASSERT_EQ(client.HexMngr.CursorSteps, 6);
    const int placed = client.HexMngr.CursorSetCount;
    // Without force an unchanged hex keeps the count.
    client.HexMngr.SetCursorPos(RealMouseX, RealMouseY, false, false);
    EXPECT_EQ(client.HexMngr.CursorSetCount, placed);

    client.Input.CurCursor = CUR_MOVE;
    client.MapLeftPress();
    std::vector<int> steps;
    for (int i = 0; i < 10 && !client.Input.Walk.empty(); ++i) {
        client.CrittersProcess();
        steps.push_back(client.HexMngr.CursorSteps);
    }
    EXPECT_EQ(steps, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(client.HexMngr.CursorSetCount, placed + 6);
}

TEST_F(InputTest, CtrlRefreshesTheHexCursorUnlessTheCursorIsTextInput)
{
    OpenClient({1920, 1080, 150});
    int x, y;
    HexCentre(kChosenX - 3, kChosenY, x, y);
    PointAt(x, y);
    client.Input.KeyEvents = {
        {true, KEY_LCONTROL}, {false, KEY_LCONTROL}, {true, KEY_RCONTROL}, {true, KEY_LSHIFT}};
    client.ParseKeyboard();
    EXPECT_EQ(client.HexMngr.CursorSetCount, 3);
    EXPECT_EQ(client.HexMngr.CursorSteps, 3);
    EXPECT_TRUE(client.Input.KeyCtrl);
    EXPECT_TRUE(client.Input.KeyShift);

    client.Input.CurCursor = CUR_WAIT;
    client.Input.KeyEvents = {{false, KEY_RCONTROL}};
    client.ParseKeyboard();
    EXPECT_EQ(client.HexMngr.CursorSetCount, 3);
    EXPECT_FALSE(client.Input.KeyCtrl);
}

// The wheel goes through the mouse queue, where the scripts see it first: one step per notch.
TEST_F(InputTest, WheelNotchZoomsOneStep)
{
    OpenClient({1920, 1080, 150});
    const float before = GameOpt.SpritesZoom;
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    event.wheel.windowID = SDL_GetWindowID(SprMngr.MainWindow);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    Frames(1);
    const float wheeled = GameOpt.SpritesZoom;
    GameOpt.SpritesZoom = before;
    client.HexMngr.ResizeView();
    client.HexMngr.ChangeZoom(-1);
    ASSERT_NE(GameOpt.SpritesZoom, before);
    EXPECT_FLOAT_EQ(wheeled, GameOpt.SpritesZoom);
}

TEST_F(InputTest, HeldPressOpensTheMenuBesideTheCursorAfter400Ms)
{
    OpenClient({2560, 1440, 200});
    int x, y;
    OnCritter(kOtherX, kOtherY, x, y);
    PointAt(x, y);
    client.Input.CurCursor = CUR_DEFAULT;
    client.MapLeftPress();
    ASSERT_TRUE(client.Input.LMenuTryActivated);
    const uint32_t pressed = client.Input.LMenuPressTick;
    client.LMenuProcess(pressed + 399);
    EXPECT_FALSE(client.Input.LMenuOpen);
    client.LMenuProcess(pressed + 400);
    ASSERT_TRUE(client.Input.LMenuOpen);
    EXPECT_EQ(client.Input.LMenuMode, 1);
    EXPECT_EQ(client.Input.TargetCritterId, 2u);
    const SpriteInfo* picture = SprMngr.GetSpriteInfo(client.CursorPicture(CUR_DEFAULT));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(client.Input.LMenuX, GameOpt.MouseX + picture->Width);
    EXPECT_EQ(client.Input.LMenuY, GameOpt.MouseY);
}

// A menu that would leave the screen is moved inside it and the cursor placed on it; the release
// that closes the menu returns the cursor to where the menu was asked for.
TEST_F(InputTest, MenuAtTheScreenEdgeMovesTheCursorAndTheReleaseReturnsIt)
{
    OpenClient({2560, 1440, 200});
    ASSERT_TRUE(Xdo("version")) << "xdotool is needed for real input";
    client.IntVisible = false;
    // A third critter on the hex under the screen's bottom-right corner.
    uint16_t edgeX = 0, edgeY = 0;
    ASSERT_TRUE(
        client.HexMngr.GetHexPixel(RealScreenWidth - 40, RealScreenHeight - 20, edgeX, edgeY));
    MapCritter edge;
    edge.Id = 3;
    edge.X = edgeX;
    edge.Y = edgeY;
    edge.Art = 2;
    edge.Name = "Edge";
    client.Net_OnAddCritter(edge);
    int x, y;
    OnCritter(edgeX, edgeY, x, y);
    ASSERT_TRUE(MoveRealPointer(x, y));
    const int startX = GameOpt.MouseX, startY = GameOpt.MouseY;
    client.Input.CurCursor = CUR_DEFAULT;

    ASSERT_TRUE(Xdo("mousedown 1"));
    ASSERT_TRUE(FramesUntil([&] { return client.Input.LMenuOpen; }));
    EXPECT_EQ(client.Input.TargetCritterId, 3u);
    EXPECT_EQ(client.Input.LMenuStartX, startX);
    EXPECT_LT(client.Input.LMenuX, startX);
    EXPECT_LT(client.Input.LMenuY, startY);
    EXPECT_EQ(RealMouseX, client.Input.LMenuX * 2);
    EXPECT_EQ(RealMouseY, client.Input.LMenuY * 2);
    EXPECT_TRUE(FramesUntil([&] { return GameOpt.MouseX == client.Input.LMenuX; }));

    ASSERT_TRUE(Xdo("mouseup 1"));
    ASSERT_TRUE(FramesUntil([&] { return !client.Input.LMenuOpen; }));
    EXPECT_EQ(RealMouseX, startX * 2);
    EXPECT_EQ(RealMouseY, startY * 2);
    EXPECT_TRUE(FramesUntil([&] { return GameOpt.MouseX == startX && GameOpt.MouseY == startY; }));
}

TEST_F(InputTest, MapFrameSwitchesModeTwiceAndCallsTheLayersInOrder)
{
    OpenClient({1920, 1080, 150}, true,
               "void render_iface(int layer) { Log(\"layer \" + layer); }\n");
    Frames(1);
    uint32_t before = SprMngr.ModeSwitchCount;
    Frames(3);
    EXPECT_EQ(SprMngr.ModeSwitchCount - before, 6u);
    EXPECT_TRUE(SprMngr.uiMode);

    client.HexMngr.UnloadMap();
    before = SprMngr.ModeSwitchCount;
    Frames(3);
    EXPECT_EQ(SprMngr.ModeSwitchCount, before);

    LogFinish();
    const std::string log = ReadTextFile("client.log");
    const size_t first = log.find("Script: layer 1\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.compare(first, 64,
                          "Script: layer 1\nScript: layer 2\nScript: layer 3\nScript: layer 4\n"),
              0);
}

TEST_F(InputTest, SaveGamePictureOnTheMapScreenHoldsTheMapButNoInterface)
{
    OpenClient({2560, 1440, 200});
    client.SaveLoadShowDraft();
    Frames(1);
    ASSERT_EQ(client.SaveDraftWidth, 2560);
    ASSERT_EQ(client.SaveDraftHeight, 1440);
    const auto at = [&](int x, int y) {
        return client.SaveDraftPixels[static_cast<size_t>(y) * 2560 + x];
    };
    // The panel's border (interface 10, 10: real 20, 20) comes later, in layer 2.
    EXPECT_EQ(at(20, 20), kGround);
    EXPECT_EQ(at(1280, 1000), kGround);
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
    EXPECT_EQ(shown[static_cast<size_t>(20) * w + 20], 0xFFD8B060u);

    // On the world map the picture follows layer 2, which draws the world map, and comes before
    // the cursor.
    client.MainScreen = SCREEN_GLOBAL_MAP;
    ASSERT_TRUE(MoveRealPointer(1330, 1030));
    client.SaveLoadShowDraft();
    Frames(1);
    EXPECT_EQ(client.SaveDraftWidth, 2560);
    const uint32_t worldMap = at(1320, 1020);
    EXPECT_NE(worldMap, 0xFF000000u);
    EXPECT_NE(worldMap, kGround);
    ASSERT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
    EXPECT_EQ(shown[static_cast<size_t>(1020) * w + 1320], worldMap);
    EXPECT_NE(shown[static_cast<size_t>(1040) * w + 1334], worldMap);  // the cursor's picture
    EXPECT_EQ(at(1334, 1040), worldMap);
}

TEST_F(InputTest, HitChanceBesideTheCursorOverAnotherCritter)
{
    OpenClient({2560, 1440, 200});
    int x, y;
    OnCritter(kOtherX, kOtherY, x, y);
    ASSERT_TRUE(MoveRealPointer(x, y));
    client.Input.CurCursor = CUR_USE_WEAPON;
    Frames(1);
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
    Rect text = Extent(shown, w, kHitChance);
    ASSERT_GT(text.R, text.L) << "no hit chance drawn";
    // Interface (MouseX + 6, MouseY + 6) is real twice that.
    EXPECT_GE(text.L, (GameOpt.MouseX + 6) * 2);
    EXPECT_LE(text.L, (GameOpt.MouseX + 6) * 2 + 6);
    EXPECT_GE(text.T, (GameOpt.MouseY + 6) * 2);
    EXPECT_LE(text.T, (GameOpt.MouseY + 6) * 2 + 16);

    // Beyond the weapon's range (the critter stands 4 hexes away) there is no chance to show.
    Chosen()->WeaponRange = 3;
    Frames(1);
    ASSERT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
    text = Extent(shown, w, kHitChance);
    EXPECT_LE(text.R, text.L);
    Chosen()->WeaponRange = 4;
    Frames(1);
    ASSERT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
    text = Extent(shown, w, kHitChance);
    EXPECT_GT(text.R, text.L);

    GameOpt.HideCursor = true;
    Frames(1);
    ASSERT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
    text = Extent(shown, w, kHitChance);
    EXPECT_LE(text.R, text.L);
}

// Over the message box the cursor is the box's scroll arrow, whatever the cursor: up in its
// upper half, down in its lower half; beside the box the cursor's own picture is back.
TEST_F(InputTest, OverTheMessageBoxTheCursorIsItsScrollArrow)
{
    OpenClient({2560, 1440, 200});
    client.MessBoxLayout();
    const int x = client.MessBoxX + 100, top = client.MessBoxY, half = client.MessBoxH / 2;
    struct Case {
        int y, cursor;
        uint32_t shown;  // 0: neither arrow
    } cases[] = {
        {top, CUR_DEFAULT, kScrollUp},
        {top + half - 1, CUR_MOVE, kScrollUp},
        {top + half, CUR_DEFAULT, kScrollDown},
        {top + 2 * half - 1, CUR_USE_WEAPON, kScrollDown},
        {top - 1, CUR_DEFAULT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interface y " << c.y << " cursor " << c.cursor);
        client.Input.CurCursor = c.cursor;
        ASSERT_TRUE(MoveRealPointer(2 * x, 2 * c.y));
        Frames(1);
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
        for (uint32_t arrow : {kScrollUp, kScrollDown}) {
            const Rect drawn = Extent(shown, w, arrow);
            if (arrow != c.shown) {
                EXPECT_LE(drawn.R, drawn.L) << std::hex << arrow;
                continue;
            }
            // The 20 x 16 picture at the interface position, twice that in real pixels.
            EXPECT_GE(drawn.L, 2 * x);
            EXPECT_LE(drawn.R, 2 * (x + 20));
            EXPECT_GE(drawn.T, 2 * c.y);
            EXPECT_LE(drawn.B, 2 * (c.y + 16));
            // The up arrow is wide at its bottom, the down arrow at its top.
            const int wideRow = arrow == kScrollUp ? drawn.B - 4 : drawn.T + 3;
            const int narrowRow = arrow == kScrollUp ? drawn.T + 3 : drawn.B - 4;
            EXPECT_EQ(At(shown, 2 * x + 12, wideRow), arrow);
            EXPECT_NE(At(shown, 2 * x + 12, narrowRow), arrow);
        }
        if (!c.shown) {
            EXPECT_EQ(At(shown, 2 * x + 2, 2 * c.y + 20), kDefaultCursor);
        }
    }
}

// The real rectangle a hex takes on the screen, as the map pass draws pictures on hexes.
Rect HexRect(const HexManager& hex, uint16_t hx, uint16_t hy)
{
    int x = 0, y = 0;
    EXPECT_TRUE(hex.GetHexCurrentPosition(hx, hy, x, y));
    x += hex.ScrOx;
    y += hex.ScrOy;
    const float zoom = GameOpt.SpritesZoom;
    auto real = [zoom](int v) { return static_cast<int>(v / zoom); };
    return Rect{real(x), real(y), real(x + GameOpt.MapHexWidth), real(y + GameOpt.MapHexHeight)};
}

// Each border, switched on by its custom call, is the ring of hexes at the chosen critter's
// look distance or weapon range from its map record; it follows the critter and goes when
// switched off.
TEST_F(InputTest, LookAndShootBordersRingTheChosenCritter)
{
    OpenClient({1920, 1080, 150}, false);
    client.IntVisible = false;
    Self = &client;
    LoadMap({}, [](MapCritter& chosen, MapCritter&) {
        chosen.LookDistance = 6;
        chosen.WeaponRange = 3;
    });
    auto shownFrame = [&] {
        Frames(1);
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        EXPECT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
        return shown;
    };
    // The ring's west and east corners, on the chosen critter's row, and its top and bottom rows.
    auto ringBox = [&](int distance) {
        const CritterCl& c = *Chosen();
        const Rect w = HexRect(client.HexMngr, c.HexX - distance, c.HexY);
        const Rect e = HexRect(client.HexMngr, c.HexX + distance, c.HexY);
        const Rect n = HexRect(client.HexMngr, c.HexX, c.HexY - distance);
        const Rect s = HexRect(client.HexMngr, c.HexX, c.HexY + distance);
        return Rect{w.L, n.T, e.R, s.B};
    };
    EXPECT_LE(Extent(shownFrame(), RealScreenWidth, kLookBorder).R, 0);
    struct Step {
        const char* command;
        bool look, shoot;
    } steps[] = {{"SwitchLookBorders", true, false},
                 {"SwitchShootBorders", true, true},
                 {"SwitchLookBorders", false, true},
                 {"SwitchShootBorders", false, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        RunCustomCall(step.command, " ");
        const std::vector<uint32_t> shown = shownFrame();
        const Rect look = Extent(shown, RealScreenWidth, kLookBorder);
        const Rect shoot = Extent(shown, RealScreenWidth, kShootBorder);
        EXPECT_EQ(look, step.look ? ringBox(6) : Rect{});
        EXPECT_EQ(shoot, step.shoot ? ringBox(3) : Rect{});
    }

    // Switched on again, the border is built around where the critter now stands.
    RunCustomCall("SwitchLookBorders", " ");
    ASSERT_EQ(Extent(shownFrame(), RealScreenWidth, kLookBorder), ringBox(6));
    RunCustomCall("SwitchLookBorders", " ");
    shownFrame();
    ASSERT_TRUE(client.HexMngr.TransitCritter(Chosen(), kChosenX - 1, kChosenY));
    RunCustomCall("SwitchLookBorders", " ");
    EXPECT_EQ(Extent(shownFrame(), RealScreenWidth, kLookBorder), ringBox(6));
    // It follows every step.
    ASSERT_TRUE(client.HexMngr.TransitCritter(Chosen(), kChosenX - 2, kChosenY));
    EXPECT_EQ(Extent(shownFrame(), RealScreenWidth, kLookBorder), ringBox(6));
}

// With ShowGroups on, the critters of the player's group have a mark at their feet; a critter
// of another group, and everyone when the option is off or the player has no group, has none.
TEST_F(InputTest, GroupMarksUnderThePlayersGroup)
{
    OpenClient({1920, 1080, 150}, false);
    client.IntVisible = false;
    uint32_t playerGroup = 7;
    auto load = [&] {
        client.HexMngr.UnloadMap();
        LoadMap({}, [&](MapCritter& chosen, MapCritter& other) {
            chosen.Group = playerGroup;
            other.Group = 7;
        });
        MapCritter stranger;
        stranger.Id = 3;
        stranger.X = kChosenX - 4;
        stranger.Y = kChosenY;
        stranger.Art = 2;
        stranger.Group = 8;
        client.Net_OnAddCritter(stranger);
    };
    auto marks = [&](uint16_t hx, uint16_t hy) {
        Frames(1);
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        EXPECT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
        const Rect r = HexRect(client.HexMngr, hx, hy);
        int count = 0;
        for (int y = r.T; y < r.B; ++y)
            for (int x = r.L; x < r.R; ++x)
                count += shown[static_cast<size_t>(y) * w + x] == kGroupMark;
        return count;
    };
    load();
    EXPECT_GT(marks(kChosenX, kChosenY), 0);
    EXPECT_GT(marks(kOtherX, kOtherY), 0);
    EXPECT_EQ(marks(kChosenX - 4, kChosenY), 0);
    GameOpt.ShowGroups = false;
    EXPECT_EQ(marks(kOtherX, kOtherY), 0);
    GameOpt.ShowGroups = true;
    playerGroup = 0;
    load();
    EXPECT_EQ(marks(kChosenX, kChosenY), 0);
    EXPECT_EQ(marks(kOtherX, kOtherY), 0);
}

// After a rest over a critter or an item, the message box describes it once.
TEST_F(InputTest, LookTextsDescribeWhatTheMouseRestsOn)
{
    OpenClient({2560, 1440, 200}, false);
    client.IntVisible = false;
    const std::vector<MapItem> items = {{11, 100, ITEM_TYPE_DOOR, kChosenX - 4, kChosenY + 4, 2},
                                        {12, 101, ITEM_TYPE_MISC, kChosenX + 2, kChosenY + 6, 2}};
    LoadMap(items, [](MapCritter&, MapCritter& other) { other.Flags = FCRIT_DEAD; });
    MapCritter nameless;
    nameless.Id = 3;
    nameless.X = kChosenX - 4;
    nameless.Y = kChosenY - 4;
    nameless.Art = 2;
    client.Net_OnAddCritter(nameless);
    struct Case {
        uint16_t hx, hy;
        const char* text;
    } cases[] = {
        {kOtherX, kOtherY, "You see: Guard (dead)."},
        {kChosenX - 4, kChosenY - 4, "You see: someone."},
        {kChosenX - 4, kChosenY + 4, "You see a door."},
        {kChosenX + 2, kChosenY + 6, "You see an item."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        client.MessBox.clear();
        int x, y;
        OnCritter(c.hx, c.hy, x, y);
        PointAt(x, y);
        client.LMenuProcess(client.Input.LMenuLastSearchTick + 400);
        client.LMenuProcess(client.Input.LMenuLastSearchTick + 400);
        EXPECT_EQ(client.MessBox, std::vector<std::string>{c.text});
    }
}

// At 200 the names over critters are map text: half the height of the same interface text.
TEST_F(InputTest, NamesOverCrittersAreDrawnAtMapSize)
{
    OpenClient({2560, 1440, 200});
    GameOpt.ShowNpcNames = true;
    GameOpt.ShowPlayerNames = false;
    Frames(1);
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
    const Rect name = Extent(shown, w, kNameColor);
    ASSERT_GT(name.B, name.T) << "no name drawn";

    ASSERT_TRUE(SprMngr.BeginScene(0xFF000000));
    SprMngr.DrawStr(Rect{0, 0, 400, 100}, "Guard", 0, kNameColor, 0);
    SprMngr.Flush();
    const Rect ui = Extent(FramePixels(), frameWidth, kNameColor);
    SprMngr.EndScene();
    EXPECT_NEAR((ui.B - ui.T), 2 * (name.B - name.T), 2);
}

}  // namespace
