// The client's frame on a map, read back from GL: the passes and their mode switches, the save
// game picture, and what the frame draws beside the map: the hit chance, the message box's
// scroll arrows, the look and shoot borders, group marks, look texts and names over critters.
#include "../named_cases.h"
#include "engine/custom_call.h"
#include "engine/item.h"
#include "input_fixture.h"

namespace {

using case_printing::operator<<;

constexpr uint32_t kHitChance = 0xFFC80000;
constexpr uint32_t kNameColor = 0xFFE0C890;
constexpr uint32_t kScrollUp = 0xFF70F0D0;
constexpr uint32_t kScrollDown = 0xFF2070C0;
constexpr uint32_t kDefaultCursor = 0xFFE0E0E0;
constexpr uint32_t kLookBorder = 0xFF60E060;
constexpr uint32_t kShootBorder = 0xFFE05050;
constexpr uint32_t kGroupMark = 0xFF40B0FF;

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
