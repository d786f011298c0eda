// The map pass at the real size, read back from GL: culling in map pixels, contours at the
// window's edge, and entering a local map through the client's handlers.
#include "../work_folder.h"
#include "drossmoor/options.h"
#include "drossmoor/view_fit.h"
#include "drossmoor/view_geometry.h"
#include "engine/client.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/local_session.h"
#include "engine/log.h"
#include "engine/map_art.h"
#include "engine/map_file.h"
#include "engine/render/animation3d.h"
#include "engine/render/png_writer.h"
#include "plugins/davuzad.h"
#include "render_fixture.h"

#include <filesystem>
#include <tuple>

// The plug-in export, linked into this program.
extern "C" TileEntry* DAVUZAD_CDECL Field_ChangeTile(Field* field, AnyFrames* anim, int16_t ox,
                                                     int16_t oy, uint8_t layer, bool roof);

namespace {

constexpr uint32_t kMarked = 0xFFFF00FF;
constexpr uint32_t kOutline = 0xFFFFFF00;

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

TEST_F(MapPassTest, TileBeyondTheInterfaceWidthIsDrawn)
{
    LoadEmptyMap();
    // Column 62 of the screen area starts at real x 62 * 32 = 1984.
    const ViewField& cell = Cell(10, 62);
    ASSERT_EQ(cell.ScrX, 1984);
    uint32_t marked = SolidSprite(32, 16, kMarked);
    *hex->AddTile(hex->GetField(cell.HexX, cell.HexY), false) = TileEntry{marked, 0, 0, 0};
    hex->RebuildMap(100, 100);
    ASSERT_EQ(hex->GetTilesTree().Size(), 1u);
    std::vector<uint32_t> pixels = DrawMapPass();
    EXPECT_EQ(At(pixels, 2000, cell.ScrY + 8), kMarked);
    EXPECT_EQ(Extent(pixels, frameWidth, kMarked), (Rect{1984, cell.ScrY, 2016, cell.ScrY + 16}));
    // In interface pixels the same tile lies past the draw width and is culled.
    EXPECT_EQ(hex->DrawSprites(hex->GetTilesTree(), false, 0, 255), 0);
    SprMngr.SetUiMode(false);
    EXPECT_EQ(hex->DrawSprites(hex->GetTilesTree(), false, 0, 255), 1);
    SprMngr.SetUiMode(true);
}

// A plug-in's Field_ChangeTile puts an animation on a tile and a roof: the next rebuild draws
// the animation's first frame, not the sprite the map gave the tile.
TEST_F(MapPassTest, TileAnimationFromAPlugInIsDrawn)
{
    constexpr uint32_t kAnimColour = 0xFF00FF00;
    constexpr uint32_t kRoofColour = 0xFF0000FF;
    LoadEmptyMap();
    const ViewField& cell = Cell(10, 20);
    const ViewField& roofCell = Cell(10, 30);
    Field& field = hex->GetField(cell.HexX, cell.HexY);
    *hex->AddTile(field, false) = TileEntry{SolidSprite(32, 16, kMarked), 0, 0, 0};
    std::unique_ptr<AnyFrames> anim = AnyFrames::Create(2, 200);
    anim->Ind = {SolidSprite(32, 16, kAnimColour), SolidSprite(32, 16, kMarked)};
    std::unique_ptr<AnyFrames> roof = AnyFrames::Create(1, 100);
    roof->Ind = {SolidSprite(32, 16, kRoofColour)};
    ASSERT_NE(Field_ChangeTile(&field, anim.get(), 0, 0, 0, false), nullptr);
    ASSERT_NE(
        Field_ChangeTile(&hex->GetField(roofCell.HexX, roofCell.HexY), roof.get(), 0, 0, 0, true),
        nullptr);
    hex->RebuildMap(100, 100);
    std::vector<uint32_t> pixels = DrawMapPass();
    EXPECT_EQ(At(pixels, cell.ScrX + 16, cell.ScrY + 8), kAnimColour);
    EXPECT_EQ(Extent(pixels, frameWidth, kMarked), (Rect{}));
    EXPECT_EQ(At(pixels, roofCell.ScrX + 16, roofCell.ScrY + 8), kRoofColour);
}

TEST_F(MapPassTest, ZoomScalesTheMapIntoRealPixels)
{
    GameOpt.SpritesZoom = 2.0f;
    LoadEmptyMap();
    uint32_t marked = SolidSprite(32, 16, kMarked);
    const ViewField& cell = Cell(20, 100);  // map x 3200: real 1600 at zoom 2
    ASSERT_EQ(cell.ScrX, 3200);
    *hex->AddTile(hex->GetField(cell.HexX, cell.HexY), false) = TileEntry{marked, 0, 0, 0};
    hex->RebuildMap(100, 100);
    std::vector<uint32_t> pixels = DrawMapPass();
    EXPECT_EQ(Extent(pixels, frameWidth, kMarked),
              (Rect{1600, cell.ScrY / 2, 1616, cell.ScrY / 2 + 8}));
}

// A critter whose picture lies just right of the window: its outline still reaches the last
// column when the one-pixel margin touches the window, and not one pixel further.
TEST_F(MapPassTest, ContourAtTheWindowsEdge)
{
    struct EdgeCase {
        int left;
        bool outlined;
    };
    for (EdgeCase c : {EdgeCase{2560, true}, EdgeCase{2561, false}, EdgeCase{2540, true}}) {
        SCOPED_TRACE(c.left);
        LoadEmptyMap();
        auto* crit = new CritterCl();
        crit->Id = 1;
        crit->HexX = 100;
        crit->HexY = 100;
        crit->SprId = SolidSprite(20, 40, kMarked);
        crit->ContourType = CONTOUR_CUSTOM;
        crit->ContourColor = kOutline;
        hex->AddCritter(crit);
        int hx = 0, hy = 0;
        ASSERT_TRUE(hex->GetHexCurrentPosition(100, 100, hx, hy));
        // The picture's left edge is the hex centre minus half its width, plus the offset.
        crit->SprOx = static_cast<short>(c.left - (hx + GameOpt.MapHexWidth / 2 - 10));
        std::vector<uint32_t> pixels = DrawMapPass();
        const int top = hy + GameOpt.MapHexHeight / 2 - 40;
        if (c.left != 2540) {
            bool found = false;
            for (int y = top; y < top + 40; ++y)
                found = found || At(pixels, 2559, y) == kOutline;
            EXPECT_EQ(found, c.outlined) << c.left;
        } else {
            EXPECT_EQ(At(pixels, 2539, top + 20), kOutline);  // left of the picture
            EXPECT_EQ(At(pixels, 2545, top + 20), kMarked);
            EXPECT_EQ(At(pixels, 2545, top - 1), kOutline);  // above it
        }
    }
}

// A 3D model partly past the right edge: its outline rectangle is clamped to the real window
// (-1 .. 2561), not to the interface's 1280, so the outline left of the model is drawn.
TEST_F(MapPassTest, ModelContourPartlyOffTheWindow)
{
    std::unique_ptr<Animation3d> model = Animation3d::CreateBox(48.0f);
    ASSERT_TRUE(model);
    const uint32_t id = SprMngr.Render3dSprite(model.get(), 1);
    SpriteInfo* si = SprMngr.GetSpriteInfo(id);
    ASSERT_TRUE(si && si->Anim3d);
    LoadEmptyMap();
    auto* crit = new CritterCl();
    crit->Id = 1;
    crit->HexX = 100;
    crit->HexY = 100;
    crit->SprId = id;
    crit->ContourType = CONTOUR_CUSTOM;
    crit->ContourColor = kOutline;
    hex->AddCritter(crit);
    int hx = 0, hy = 0;
    ASSERT_TRUE(hex->GetHexCurrentPosition(100, 100, hx, hy));
    const int left = 2530;
    crit->SprOx =
        static_cast<short>(left - (hx + GameOpt.MapHexWidth / 2 - si->Width / 2 + si->OffsX));
    const int top = hy + GameOpt.MapHexHeight / 2 - si->Height + si->OffsY;
    std::vector<uint32_t> pixels = DrawMapPass();
    int outlined = 0;
    for (int y = std::max(0, top); y < std::min(1440, top + si->Height); ++y)
        outlined += At(pixels, left - 1, y) == kOutline;
    EXPECT_GT(outlined, 0);
}

TEST_F(MapPassTest, GridOverlayMarksTheCornerCells)
{
    LoadEmptyMap();
    hex->hexOutlineSprId = SolidSprite(32, 16, 0xFF808080);
    hex->cornerMarkerSprId = SolidSprite(32, 16, kMarked);
    hex->SwitchShowHex();
    hex->RebuildMap(100, 100);
    int corners = 0;
    Sprites& grid = hex->GetGridTree();
    for (size_t i = 0; i < grid.Size(); ++i)
        corners += grid[i].SprId == hex->cornerMarkerSprId;
    EXPECT_EQ(corners, 8);
    std::vector<uint32_t> pixels = DrawMapPass();
    // Screen area (119, 79) is the bottom-right corner: hex row 159 is odd, so its hex starts
    // half a hex right of column 79's 2528, at 2544; the row starts at 1428.
    EXPECT_EQ(At(pixels, 2550, 1434), kMarked);
    EXPECT_EQ(At(pixels, 2530, 1434), 0xFF808080u);
    EXPECT_EQ(At(pixels, 5, 5), kMarked);
    EXPECT_EQ(At(pixels, 1280, 720), 0xFF808080u);
}

class LocalSessionTest : public MapPassTest {
protected:
    void SetUp() override
    {
        MapPassTest::SetUp();
        ASSERT_TRUE(LogToFile("session.log"));
    }
    void TearDown() override
    {
        client.reset();
        LogFinish();
        MapPassTest::TearDown();
    }
    std::string Log()
    {
        LogFinish();
        std::string text = ReadTextFile("session.log");
        LogToFile("session.log");
        return text;
    }
    // A map whose blocker ring (hexes 11..80 x 11..130 inside) is too small for the view of a
    // 2560 x 1440 window at zoom 1.0; the player stands in the middle.
    static void WriteMap(const std::string& name, uint32_t id)
    {
        MapData map;
        map.MapId = id;
        map.Width = 92;
        map.Height = 142;
        map.Art = {"#FF406040", "#FFE0C040/24x44"};
        for (int y = 0; y < map.Height; ++y)
            for (int x = 0; x < map.Width; ++x) {
                map.Tiles.push_back(
                    MapTile{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0, 0, false, 0, 0});
                bool ring = ((x == 10 || x == 81) && y >= 10 && y <= 131) ||
                            ((y == 10 || y == 131) && x >= 10 && x <= 81);
                if (ring)
                    map.Blockers.push_back(static_cast<uint32_t>(y * map.Width + x));
            }
        MapCritter player;
        player.Id = 5;
        player.X = 46;
        player.Y = 70;
        player.Flags = FCRIT_CHOSEN | FCRIT_PLAYER;
        player.Art = 1;
        MapCritter other = player;
        other.Id = 6;
        other.X = 50;
        other.Flags = 0;
        map.Critters = {other, player};
        std::vector<uint8_t> bytes = EncodeMap(map);
        WriteTextFile("data/maps/" + name + ".dmap", std::string(bytes.begin(), bytes.end()));
    }
    ScopedWorkFolder folder;
    std::unique_ptr<DAClient> client = std::make_unique<DAClient>();
};

TEST_F(LocalSessionTest, EnteringALocalMapFitsTheZoomOnce)
{
    WriteMap("town", 9);
    GameOpt.SpritesZoom = 0.6f;  // a zoom left from before is reset by the load
    ASSERT_TRUE(StartLocalSession(*client, "town"));
    std::string log = Log();
    size_t change = log.find("Change map...\n");
    size_t fit = log.find("Zoom fit on map entry: ");
    ASSERT_NE(change, std::string::npos) << log;
    ASSERT_NE(fit, std::string::npos) << log;
    EXPECT_LT(change, fit);
    EXPECT_EQ(log.find("Zoom fit", fit + 1), std::string::npos);  // once, for the player only
    EXPECT_FALSE(zoomFitPending);
    EXPECT_LT(GameOpt.SpritesZoom, 1.0f);
    EXPECT_GE(GameOpt.SpritesZoom, 0.55f);
    ASSERT_NE(client->HexMngr.GetChosen(), nullptr);
    EXPECT_EQ(client->HexMngr.GetCritters().size(), 2u);
    EXPECT_FALSE(
        client->HexMngr.HasBlockedViewBand(ViewScreenRows() / 2 + 1, ViewScreenColumns() / 2 + 1));
    // The player's figure (24 x 44, yellow) stands on its hex's centre, at the fitted zoom, and
    // inside the real window, near its middle.
    std::vector<uint32_t> pixels = DrawMapPassOf(client->HexMngr);
    int hx = 0, hy = 0;
    ASSERT_TRUE(client->HexMngr.GetHexCurrentPosition(46, 70, hx, hy));
    const float zoom = GameOpt.SpritesZoom;
    const int x = static_cast<int>((hx + GameOpt.MapHexWidth / 2) / zoom);
    const int y = static_cast<int>((hy + GameOpt.MapHexHeight / 2 - 22) / zoom);
    EXPECT_NEAR(x, 1280, 200);
    EXPECT_NEAR(y, 720, 200);
    const uint32_t figure = At(pixels, x, y);
    EXPECT_GT((figure >> 16) & 0xFF, 0x80u) << std::hex << figure;  // ground is 0x40 red
}

// What a tree holds, entry by entry, as the map pass reads it.
struct TreeEntry {
    int order, hx, hy, x, y;
    uint32_t id;
    int contour;
    bool operator==(const TreeEntry& o) const
    {
        return std::tie(order, hx, hy, x, y, id, contour) ==
               std::tie(o.order, o.hx, o.hy, o.x, o.y, o.id, o.contour);
    }
};

std::vector<TreeEntry> Entries(Sprites& tree)
{
    std::vector<TreeEntry> out;
    for (size_t i = 0; i < tree.Size(); ++i) {
        const Sprite& s = tree[i];
        out.push_back({s.DrawOrder, s.HexX, s.HexY, s.ScrX, s.ScrY, s.Id(), s.ContourType});
    }
    return out;
}

// The trees and the drawn map as a rebuild of the whole view gives them; the view stays.
struct ViewPicture {
    std::vector<TreeEntry> tiles, main;
    std::vector<uint32_t> pixels;
};

TEST_F(LocalSessionTest, EnteringFillsTheTreesOnceAndCrittersAddedLaterOnlyTheirOwn)
{
    WriteMap("town", 9);
    ASSERT_TRUE(StartLocalSession(*client, "town"));
    HexManager& map = client->HexMngr;
    auto picture = [&] {
        return ViewPicture{Entries(map.GetTilesTree()), Entries(map.GetDrawTree()),
                           DrawMapPassOf(map)};
    };
    auto rebuilt = [&] {
        map.RebuildMap(map.GetScreenHexX(), map.GetScreenHexY());
        return picture();
    };
    auto expectSame = [](const ViewPicture& got, const ViewPicture& want, const char* when) {
        EXPECT_TRUE(got.tiles == want.tiles) << when;
        EXPECT_TRUE(got.main == want.main) << when;
        EXPECT_TRUE(got.pixels == want.pixels) << when;
    };

    const ViewPicture entered = picture();
    EXPECT_EQ(map.TreeFillCount, 1) << "the load, the centring and the fit: one refill";
    ASSERT_EQ(entered.main.size(), 2u);
    expectSame(entered, rebuilt(), "entered");

    // A critter in the view, one outside it, and a step: the trees change only where they stand.
    const int fills = map.TreeFillCount;
    MapCritter near;
    near.Id = 20;
    near.X = 44;
    near.Y = 66;
    near.Flags = FCRIT_PLAYER;
    near.Art = 1;
    MapCritter far = near;
    far.Id = 21;
    far.X = 1;
    far.Y = 1;
    client->Net_OnAddCritter(near);
    client->Net_OnAddCritter(far);
    ASSERT_TRUE(map.TransitCritter(map.GetCritter(6), 51, 70));
    const ViewPicture added = picture();
    EXPECT_EQ(map.TreeFillCount, fills);
    EXPECT_EQ(added.main.size(), 3u);
    expectSame(added, rebuilt(), "critters added and moved");
}

TEST_F(LocalSessionTest, TheMapAndTheComposedFrameReachTheWindowPixelForPixel)
{
    WriteMap("town", 9);
    ASSERT_TRUE(StartLocalSession(*client, "town"));
    HexManager& map = client->HexMngr;
    RenderTarget* target = map.GetMapTarget();
    ASSERT_NE(target, nullptr) << "made with the hex field";
    EXPECT_NE(target->DepthStencilBuffer, 0u);
    EXPECT_EQ(target->TargetTexture->Width, 2560);
    EXPECT_EQ(target->TargetTexture->Height, 1440);

    // The map (with the player's outline) copied into the frame, then an interface sprite over
    // it; the composed frame copied to the window.
    ASSERT_TRUE(SprMngr.BeginScene(0xFF000000));
    SprMngr.SetUiMode(false);
    ASSERT_TRUE(map.DrawMap());
    SprMngr.Flush();
    std::vector<uint32_t> mapPixels, framed;
    ASSERT_TRUE(SprMngr.ReadRenderTarget(*target, mapPixels));
    ASSERT_TRUE(SprMngr.ReadRenderTarget(SprMngr.rtMain, framed));
    EXPECT_TRUE(mapPixels == framed);
    SprMngr.SetUiMode(true);
    SprMngr.DrawSprite(SolidSprite(40, 30, kMarked), 101, 57);
    SprMngr.Flush();
    std::vector<uint32_t> frame = FramePixels();
    SprMngr.EndScene();
    std::vector<uint32_t> window;
    int w = 0, h = 0;
    ASSERT_TRUE(SprMngr.ReadWindowPixels(window, w, h));
    ASSERT_EQ(w, 2560);
    ASSERT_EQ(h, 1440);
    size_t differing = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        differing += window[i] != frame[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(At(window, 202, 114), kMarked);
}

TEST_F(LocalSessionTest, MapArtFromNamesAndImageFiles)
{
    std::vector<uint32_t> png(12 * 7, 0xFF336699);
    std::filesystem::create_directories("data/art/tiles/stone");
    ASSERT_TRUE(SavePng("data/art/tiles/stone/slab.png", 12, 7, png));
    MapArtCache cache;
    const std::vector<std::string> names = {"#FF112233",   "#80445566/10x20", "stone/slab.png",
                                            "missing.png", "#GG000000",       "#FF000000/0x20"};
    std::vector<uint32_t> ids = LoadMapArt(names, cache);
    ASSERT_EQ(ids.size(), names.size());
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{GameOpt.MapHexWidth, GameOpt.MapHexHeight}, {10, 20}, {12, 7}};
    for (int i = 0; i < 3; ++i) {
        SpriteInfo* si = SprMngr.GetSpriteInfo(ids[i]);
        ASSERT_TRUE(si) << names[i];
        EXPECT_EQ(si->Width, sizes[i].w) << names[i];
        EXPECT_EQ(si->Height, sizes[i].h) << names[i];
    }
    EXPECT_EQ(ids[3], 0u);
    EXPECT_EQ(ids[4], 0u);
    EXPECT_EQ(ids[5], 0u);
    EXPECT_EQ(LoadMapArt({"stone/slab.png"}, cache), std::vector<uint32_t>{ids[2]});  // made once
    std::string log = Log();
    EXPECT_NE(log.find("LoadMapArt - Art<missing.png> not found.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("LoadMapArt - Art<#GG000000> not found.\n"), std::string::npos);
}

TEST_F(LocalSessionTest, GlobalMapAndBadFilesDoNotFit)
{
    WriteMap("world", 0);
    ASSERT_TRUE(StartLocalSession(*client, "world"));
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
    std::string log = Log();
    EXPECT_NE(log.find("Change map...\n"), std::string::npos);
    EXPECT_EQ(log.find("Zoom fit"), std::string::npos);

    client = std::make_unique<DAClient>();
    WriteTextFile("data/maps/broken.dmap", "DMAP\x01");
    EXPECT_FALSE(StartLocalSession(*client, "broken"));
    EXPECT_FALSE(client->HexMngr.IsMapLoaded());
    EXPECT_NE(Log().find("LoadMapFile - Map file<broken.dmap> is shorter than its header.\n"
                         "StartLocalSession - Local map<broken> not entered.\n"),
              std::string::npos);
}

}  // namespace
