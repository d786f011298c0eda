// Input and picking through the client's own frame loop: real X pointer moves and clicks under
// Xvfb (xdotool) reach the client through SDL; hex, critter and interface lookups by cursor.
#include "../named_cases.h"
#include "engine/custom_call.h"
#include "engine/item.h"
#include "engine/keyboard.h"
#include "input_fixture.h"

#include <SDL.h>

namespace {

using case_printing::operator<<;

// A window size with its interface scale in percent; real pixels times 100 / uiScale give
// interface pixels.
struct ScaleCase {
    const char* name;
    Screen screen;
};

class RealPointer : public InputTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RealPointer, MovesAndClicksReachTheClientAndMoveTheChosenCritter)
{
    const Screen screen = GetParam().screen;
    OpenClient(screen);
    // Asked first so that a missing tool shows up here with its message, not later as a pointer
    // that never arrives.
    ASSERT_TRUE(Xdo("version")) << "xdotool is needed for real input";
    // The target is hex (34, 44), away from the critter's start on both axes, so a swap or loss of
    // one coordinate would show.
    const uint16_t targetX = kChosenX - 6, targetY = kChosenY + 4;
    int x, y;
    HexCentre(targetX, targetY, x, y);
    // Returns only once a frame has seen the pointer at this real pixel, so the positions checked
    // next are already up to date.
    ASSERT_TRUE(MoveRealPointer(x, y));
    EXPECT_EQ(GameOpt.MouseX, x * 100 / screen.uiScale);
    EXPECT_EQ(GameOpt.MouseY, y * 100 / screen.uiScale);
    uint16_t hx = 0, hy = 0;
    ASSERT_TRUE(client.FindCursorHex(hx, hy, false));
    EXPECT_EQ(hx, targetX);
    EXPECT_EQ(hy, targetY);

    // The cursor mode decides what a left press does; with CUR_MOVE it walks the chosen critter to
    // the hex under the pointer.
    client.Input.CurCursor = CUR_MOVE;
    ASSERT_TRUE(Xdo("click 1"));
    // The click arrives through X and SDL some frames later, and the walk takes more; OpenClient
    // set the step times to 0, so no step waits for the clock.
    EXPECT_TRUE(FramesUntil([&] { return Chosen()->HexX == targetX && Chosen()->HexY == targetY; }))
        << "chosen at " << Chosen()->HexX << ", " << Chosen()->HexY;
    // The action is still listed after the walk, which lets the test see that one click made
    // exactly one.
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
    // The left button's move mode is kept out of the way, so a walk can come only from the right
    // press.
    client.Input.CurCursor = CUR_DEFAULT;
    const uint16_t targetX = kChosenX - 5, targetY = kChosenY + 2;
    int x, y;
    HexCentre(targetX, targetY, x, y);
    ASSERT_TRUE(MoveRealPointer(x, y));

    GameOpt.NoobCursor = false;
    ASSERT_TRUE(Xdo("click 3"));
    // There is no condition to wait for when nothing should happen, so a few frames give the click
    // time to arrive.
    Frames(5);
    EXPECT_TRUE(client.Input.Actions.empty());

    GameOpt.NoobCursor = true;
    // At 150 percent this is interface pixel (133, 66), inside the panel's 10..170 x 10..100.
    // NoobCursor is on by now, so only the panel can hold the press back.
    ASSERT_TRUE(MoveRealPointer(200, 100));  // on the main panel
    ASSERT_TRUE(Xdo("click 3"));
    Frames(5);
    EXPECT_TRUE(client.Input.Actions.empty());

    // Back to the hex first found; the view has not moved, as neither earlier press walked the
    // critter.
    ASSERT_TRUE(MoveRealPointer(x, y));
    ASSERT_TRUE(Xdo("click 3"));
    EXPECT_TRUE(FramesUntil([&] { return Chosen()->HexX == targetX && Chosen()->HexY == targetY; }))
        << "chosen at " << Chosen()->HexX << ", " << Chosen()->HexY;
    ASSERT_EQ(client.Input.Actions.size(), 1u);
    EXPECT_EQ(client.Input.Actions[0].Kind, ActionKind::Move);
    EXPECT_EQ(client.Input.Actions[0].HexX, targetX);
    // The right press walks without switching the cursor to move mode.
    EXPECT_EQ(client.Input.CurCursor, CUR_DEFAULT);
}

// A script's simulated click acts where the device cursor is, then gives back the position and
// the cursor. Without input focus the positions still follow the device, while the frame drops
// the queued presses and tells the scripts, and a simulated click does nothing either.
TEST_F(InputTest, FocusLossKeepsThePositionsAndDropsThePresses)
{
    // key_down simulates a click at (5, 5), a point far from the device's, so the two cannot be
    // confused. input_lost writes the position scripts see to the log, which is read at the end.
    OpenClient({1920, 1080, 150}, true,
               "void input_lost() { Log(\"input lost at \" + __MouseX + \" \" + __MouseY); }\n"
               "bool key_down(int key) { if (key == 0x2E) MouseClick(5, 5, 0, 1); return false; }\n");
    Self = &client;
    ASSERT_TRUE(Xdo("version")) << "xdotool is needed for real input";
    // With the panel hidden, no press below can be taken by the interface.
    client.IntVisible = false;
    // Feeds the key that key_down waits for straight to ParseKeyboard. No frame runs in between,
    // so the result can be checked at once.
    auto clickFromScript = [&] {
        client.Input.KeyEvents = {{true, 0x2E}};
        client.ParseKeyboard();
    };
    const uint16_t firstX = kChosenX - 5, firstY = kChosenY + 2;
    int x, y;
    HexCentre(firstX, firstY, x, y);
    ASSERT_TRUE(MoveRealPointer(x, y));
    // Kept to show that the simulated click's own (5, 5) does not stay behind as the mouse
    // position.
    const int mouseX = GameOpt.MouseX, mouseY = GameOpt.MouseY;
    clickFromScript();
    ASSERT_EQ(client.Input.Actions.size(), 1u);
    EXPECT_EQ(client.Input.Actions[0].Kind, ActionKind::Move);
    // The action's hex is the one under the device cursor, not one near (5, 5).
    EXPECT_EQ(client.Input.Actions[0].HexX, firstX);
    EXPECT_EQ(client.Input.Actions[0].HexY, firstY);
    EXPECT_EQ(GameOpt.MouseX, mouseX);
    EXPECT_EQ(GameOpt.MouseY, mouseY);
    EXPECT_EQ(client.Input.CurCursor, CUR_DEFAULT);
    // The first walk has to end here, so that no step of it runs during the part without focus.
    EXPECT_TRUE(FramesUntil([&] { return client.Input.Walk.empty(); }));

    // A window of another program, away from the client's, takes the focus.
    SDL_Window* other = SDL_CreateWindow("drossmoor-other", RealScreenWidth + 380,
                                         RealScreenHeight + 300, 64, 64, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    // Lets the client handle its window events while the new window comes up, before xdotool looks
    // for it by title.
    Frames(2);
    // The search takes a regular expression; the anchors keep it to this exact title.
    ASSERT_TRUE(Xdo("search --name ^drossmoor-other$ windowfocus"));
    const auto focused = [] {
        return (SDL_GetWindowFlags(SprMngr.MainWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
    };
    // The loss of focus is an event as well, so it is seen only after some frames.
    EXPECT_TRUE(FramesUntil([&] { return !focused(); })) << "the client kept the focus";
    // Drops the first click's action, so that the list can be checked for emptiness below.
    client.Input.Actions.clear();
    // In move mode a press that got through would walk the critter and leave an action, so an
    // empty list proves something.
    client.Input.CurCursor = CUR_MOVE;
    HexCentre(kChosenX + 4, kChosenY + 6, x, y);
    EXPECT_TRUE(MoveRealPointer(x, y));
    // The window has no focus here, yet the position still follows the pointer.
    EXPECT_EQ(GameOpt.MouseX, x * 100 / 150);
    EXPECT_EQ(GameOpt.MouseY, y * 100 / 150);
    // (A real click would give the window the focus back.)
    client.Input.MouseEvents = {{true, MOUSE_CLICK_LEFT}, {false, MOUSE_CLICK_LEFT}};
    // One frame is enough to empty the mouse queue and call input_lost.
    Frames(1);
    // Runs after that frame, so the simulated click meets a client that is still without focus.
    clickFromScript();
    EXPECT_TRUE(client.Input.Actions.empty());
    EXPECT_TRUE(client.Input.MouseEvents.empty());
    EXPECT_EQ(RealMouseX, x);
    EXPECT_EQ(client.Input.CurCursor, CUR_MOVE);
    EXPECT_EQ(GameOpt.MouseX, x * 100 / 150);
    SDL_DestroyWindow(other);
    // The click's own point never became the position: the scripts saw the device's.
    LogFinish();
    // Read only after LogFinish, when the log is complete.
    const std::string log = ReadTextFile("client.log");
    EXPECT_NE(log.find("Script: input lost at " + std::to_string(x * 100 / 150) + " " +
                       std::to_string(y * 100 / 150) + "\n"),
              std::string::npos);
    // (5, 5) would appear here if the simulated click's point had become the mouse position before
    // the scripts were told.
    EXPECT_EQ(log.find("Script: input lost at 5 5\n"), std::string::npos);
}

TEST_F(InputTest, RealPointerAtTheWindowsLastPixelAndBeyond)
{
    OpenClient({2560, 1440, 200}, false);
    // The last real pixel halves with the fraction dropped: 2559 * 100 / 200 is 1279 and 1439
    // gives 719, the last interface pixel on each axis.
    ASSERT_TRUE(MoveRealPointer(2559, 1439));
    EXPECT_EQ(GameOpt.MouseX, 1279);
    EXPECT_EQ(GameOpt.MouseY, 719);
}

TEST_F(InputTest, FingerAtTheEdgeStaysUnclampedUntilParseMouse)
{
    OpenClient({2560, 1440, 200}, false);
    SDL_Event event{};
    event.type = SDL_FINGERUP;
    // SDL gives touch positions as a fraction of the window, so 1.0 is real pixel 2560, one past
    // the last one, 2559.
    event.tfinger.x = 1.0f;
    event.tfinger.y = 1.0f;
    client.HandleInputEvent(event);
    // The event handler stores the edge as it comes: 2560 real, 1280 interface. Code that runs
    // between the event and ParseMouse can see these values.
    EXPECT_EQ(GameOpt.MouseX, 1280);
    EXPECT_EQ(RealMouseX, 2560);
    EXPECT_EQ(RealMouseY, 1440);
    // A lifted finger queues one release and no press.
    ASSERT_EQ(client.Input.MouseEvents.size(), 1u);
    EXPECT_FALSE(client.Input.MouseEvents[0].Press);
    // Brings both positions back inside the window, the real one below 2560 and the interface one
    // below 1280.
    client.ParseMouse();
    EXPECT_LT(RealMouseX, 2560);
    EXPECT_LT(GameOpt.MouseX, 1280);
}

TEST_F(InputTest, SetMousePositionWarpsTheRealPointer)
{
    OpenClient({1920, 1080, 150}, false);
    // Takes interface pixels: (640, 360) at 150 percent is real (960, 540).
    client.SetMousePosition(640, 360);
    // Both real values are set by the call itself, before a frame runs.
    EXPECT_EQ(RealMouseX, 960);
    EXPECT_EQ(RealMouseY, 540);
    // Later frames read the device again, so the values hold only if the pointer itself was moved.
    EXPECT_TRUE(FramesUntil([] { return RealMouseX == 960 && GameOpt.MouseX == 640; }));
    EXPECT_EQ(GameOpt.MouseY, 360);
}

// The main panel lies over map hexes: the press is the interface's until it is hidden.
TEST_F(InputTest, InterfacePanelTakesThePressUntilHidden)
{
    OpenClient({2560, 1440, 200});
    // In move mode a press that passes through the panel would walk the critter.
    client.Input.CurCursor = CUR_MOVE;
    // Interface (100, 50) is real (200, 100), on the panel (interface 10..170 x 10..100).
    uint16_t underX = 0, underY = 0;
    // This lookup does not consider the interface, so it gives the hex under the panel for
    // comparison later.
    ASSERT_TRUE(client.HexMngr.GetHexPixel(200, 100, underX, underY));
    PointAt(200, 100);
    // Nonzero start values show that a failed lookup sets both to 0 and does not leave them alone.
    uint16_t hx = 7, hy = 7;
    EXPECT_FALSE(client.FindCursorHex(hx, hy, false));
    EXPECT_EQ(hx, 0);
    EXPECT_EQ(hy, 0);
    // With true as the last argument the lookup looks through the interface.
    EXPECT_TRUE(client.FindCursorHex(hx, hy, true));

    // PointAt set only the client's variables; a click needs the X pointer itself there.
    ASSERT_TRUE(MoveRealPointer(200, 100));
    ASSERT_TRUE(Xdo("click 1"));
    Frames(5);
    EXPECT_TRUE(client.Input.Actions.empty());
    EXPECT_EQ(Chosen()->HexX, kChosenX);

    // Nothing else changes: the pointer rests at the same pixel, and the same lookup and click now
    // reach the map.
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
    // The positions are set directly and MapLeftPress is called without a frame, so no device
    // reading comes between them.
    PointAt(960, 540);
    for (int cursor : {CUR_DEFAULT, CUR_MOVE, CUR_USE_ITEM, CUR_USE_WEAPON, CUR_USE_SKILL}) {
        client.Input.CurCursor = cursor;
        client.MapLeftPress();
        EXPECT_TRUE(client.Input.Actions.empty()) << cursor;
        EXPECT_FALSE(client.Input.LMenuTryActivated) << cursor;
    }
    uint16_t hx = 3, hy = 3;
    // Even looking through the interface finds no hex without a map, and both outputs are set to
    // 0.
    EXPECT_FALSE(client.FindCursorHex(hx, hy, true));
    EXPECT_EQ(hx + hy, 0);
}

TEST_F(InputTest, UseCursorTargetsOtherCrittersOnly)
{
    OpenClient({2560, 1440, 200});
    client.Input.CurCursor = CUR_USE_WEAPON;
    int x, y;
    // The chosen critter's own picture comes first: it lies under the cursor, yet is no target for
    // its own weapon, and the target id stays 0.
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
    // The weapon cursor stays for the next attack, while the skill cursor goes back to default
    // after one press.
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
    // This flag is what makes the critter refuse an aim; its picture is the same as the other
    // critter's.
    noAim.Flags = FCRIT_NO_AIM;
    noAim.Art = 2;
    noAim.Name = "Floater";
    client.Net_OnAddCritter(noAim);
    // Compared as a whole, so it has to match the engine's message letter by letter.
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
        // The rows share one client, so the actions, target and messages of the row before are
        // cleared first.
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
        // A refused attack leaves one message, no action and no target, and the weapon cursor
        // stays as it was.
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
        // Uses 0 to 2 are attacks and carry their aim: use 1 with aim 2 gives 2. Use 3 drops it,
        // so aim 2 gives 0, which is also why the critter without aim accepts that row.
        EXPECT_EQ(client.Input.Actions[0].Aim, c.use <= 2 ? c.aim : 0);
    }
}

TEST_F(InputTest, SkillCursorReturnsToDefaultEvenOnNothing)
{
    OpenClient({2560, 1440, 200});
    int x, y;
    // Hex (42, 46) holds neither critter, so the press finds nothing.
    HexCentre(kChosenX + 2, kChosenY + 6, x, y);
    PointAt(x, y);
    client.Input.CurCursor = CUR_USE_SKILL;
    client.MapLeftPress();
    EXPECT_TRUE(client.Input.Actions.empty());
    EXPECT_EQ(client.Input.CurCursor, CUR_DEFAULT);

    OnCritter(kOtherX, kOtherY, x, y);
    PointAt(x, y);
    // Has to be set again, because the press on nothing already put the cursor back to default.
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
    // Opened without a map, because the items have to be part of the map data that LoadMap hands
    // over.
    OpenClient({2560, 1440, 200}, false);
    client.IntVisible = false;
    const std::vector<MapItem> items = {
        {11, 100, ITEM_TYPE_MISC, kChosenX - 4, kChosenY + 4, 2},
        {12, 101, ITEM_TYPE_GENERIC, kChosenX + 2, kChosenY + 6, 2},
        {13, 102, ITEM_TYPE_WALL, kChosenX - 2, kChosenY - 6, 2}};
    LoadMap(items);
    struct Case {
        // An index into `items`, not an item id.
        size_t item;
        int cursor, itemType;
        ActionKind kind;
        // Where this is false no action may follow, and `kind` is not looked at.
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
        // OnCritter's point above the hex centre has to lie on an item's picture too; the lookup
        // below makes sure of it before the press.
        OnCritter(it.X, it.Y, x, y);
        PointAt(x, y);
        ItemCl* item = nullptr;
        CritterCl* crit = nullptr;
        // Fills in the item or the critter drawn at the pixel; here it must be the item alone.
        client.HexMngr.GetSmthPixel(RealMouseX, RealMouseY, item, crit);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Id, it.Id);
        EXPECT_EQ(crit, nullptr);

        client.Input.Actions.clear();
        client.Input.TargetItemId = 0;
        client.Input.CurCursor = c.cursor;
        client.Input.ActiveItemType = c.itemType;
        client.MapLeftPress();
        // The skill cursor is given back even where the wall refuses the skill; the use cursors
        // stay.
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
    // Looks up the menu's target without opening the menu. Mode 2 stands for an item here, as mode
    // 1 does for a critter in the held-press test.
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
    // Six hexes along one row, so the expected step count is 6.
    HexCentre(kChosenX - 6, kChosenY, x, y);
    PointAt(x, y);
    client.HexMngr.SetCursorPos(RealMouseX, RealMouseY, false, false);
    ASSERT_EQ(client.HexMngr.CursorSteps, 6);
    // The counter goes up each time the hex cursor is placed anew, so comparing it shows whether a
    // call did the work or skipped it.
    const int placed = client.HexMngr.CursorSetCount;
    // Without force an unchanged hex keeps the count.
    client.HexMngr.SetCursorPos(RealMouseX, RealMouseY, false, false);
    EXPECT_EQ(client.HexMngr.CursorSetCount, placed);

    client.Input.CurCursor = CUR_MOVE;
    client.MapLeftPress();
    std::vector<int> steps;
    // The limit of 10 ends the loop if the walk never empties; six rounds are expected.
    for (int i = 0; i < 10 && !client.Input.Walk.empty(); ++i) {
        // With step times of 0 each call makes one step, so the count can be read after every
        // step.
        client.CrittersProcess();
        steps.push_back(client.HexMngr.CursorSteps);
    }
    // The mouse never moves, so the count can fall from 5 to 0 only if the cursor is placed anew
    // after each step, six times in all.
    EXPECT_EQ(steps, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(client.HexMngr.CursorSetCount, placed + 6);
}

TEST_F(InputTest, CtrlRefreshesTheHexCursorUnlessTheCursorIsTextInput)
{
    OpenClient({1920, 1080, 150});
    int x, y;
    HexCentre(kChosenX - 3, kChosenY, x, y);
    PointAt(x, y);
    // Left Ctrl down, left Ctrl up and right Ctrl down refresh the cursor once each, which makes
    // 3; Shift adds nothing. Right Ctrl is still held at the end, so KeyCtrl stays true.
    client.Input.KeyEvents = {
        {true, KEY_LCONTROL}, {false, KEY_LCONTROL}, {true, KEY_RCONTROL}, {true, KEY_LSHIFT}};
    client.ParseKeyboard();
    EXPECT_EQ(client.HexMngr.CursorSetCount, 3);
    EXPECT_EQ(client.HexMngr.CursorSteps, 3);
    EXPECT_TRUE(client.Input.KeyCtrl);
    EXPECT_TRUE(client.Input.KeyShift);

    client.Input.CurCursor = CUR_WAIT;
    // The release is still noted in KeyCtrl, but under this cursor it must not place the hex
    // cursor again, so the count stays 3.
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
    // Goes into SDL's own queue, so the next frame has to take it the whole way from the event to
    // the zoom.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    Frames(1);
    const float wheeled = GameOpt.SpritesZoom;
    // Builds the expected value by hand: the old zoom is put back, the view is fitted to it, and
    // one step of ChangeZoom follows.
    GameOpt.SpritesZoom = before;
    client.HexMngr.ResizeView();
    client.HexMngr.ChangeZoom(-1);
    // Without this check the comparison would also pass if neither way changed the zoom.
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
    // LMenuProcess gets the time as an argument, so both sides of the limit are tested from this
    // tick without waiting: 399 ms is too early, 400 ms opens the menu.
    const uint32_t pressed = client.Input.LMenuPressTick;
    client.LMenuProcess(pressed + 399);
    EXPECT_FALSE(client.Input.LMenuOpen);
    client.LMenuProcess(pressed + 400);
    ASSERT_TRUE(client.Input.LMenuOpen);
    EXPECT_EQ(client.Input.LMenuMode, 1);
    EXPECT_EQ(client.Input.TargetCritterId, 2u);
    const SpriteInfo* picture = SprMngr.GetSpriteInfo(client.CursorPicture(CUR_DEFAULT));
    ASSERT_NE(picture, nullptr);
    // The menu opens to the right of the cursor, by the width of its picture, and level with it.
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
    // The pixel is 40 from the right edge and 20 from the bottom, real (2520, 1420), so a menu
    // opened there cannot fit on the screen.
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
    // Taken before the press, as opening the menu moves the pointer.
    const int startX = GameOpt.MouseX, startY = GameOpt.MouseY;
    client.Input.CurCursor = CUR_DEFAULT;

    // Only the press is sent; the button stays down while frames run until the menu's delay has
    // passed.
    ASSERT_TRUE(Xdo("mousedown 1"));
    ASSERT_TRUE(FramesUntil([&] { return client.Input.LMenuOpen; }));
    EXPECT_EQ(client.Input.TargetCritterId, 3u);
    EXPECT_EQ(client.Input.LMenuStartX, startX);
    EXPECT_LT(client.Input.LMenuX, startX);
    EXPECT_LT(client.Input.LMenuY, startY);
    // Interface to real pixels at 200 percent is a factor of 2; the pointer sits on the corner of
    // the moved menu.
    EXPECT_EQ(RealMouseX, client.Input.LMenuX * 2);
    EXPECT_EQ(RealMouseY, client.Input.LMenuY * 2);
    // Later frames read the device again, so this holds only if the X pointer was moved as well.
    EXPECT_TRUE(FramesUntil([&] { return GameOpt.MouseX == client.Input.LMenuX; }));

    ASSERT_TRUE(Xdo("mouseup 1"));
    ASSERT_TRUE(FramesUntil([&] { return !client.Input.LMenuOpen; }));
    // The way back starts from interface pixels, so it can land one real pixel short of x: 2521 is
    // kept as 1260 and returns as 2520. That is why startX * 2 is compared and not x.
    EXPECT_EQ(RealMouseX, startX * 2);
    EXPECT_EQ(RealMouseY, startY * 2);
    EXPECT_TRUE(FramesUntil([&] { return GameOpt.MouseX == startX && GameOpt.MouseY == startY; }));
}

}  // namespace
