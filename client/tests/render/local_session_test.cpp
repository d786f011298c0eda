// Entering a local map through the client's handlers, read back from GL: the zoom fit, the
// sprite trees, the composed frame, the map's art, and maps that do not fit.
#include "../work_folder.h"
#include "drossmoor/view_fit.h"
#include "drossmoor/view_geometry.h"
#include "engine/client.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/local_session.h"
#include "engine/log.h"
#include "engine/map_art.h"
#include "engine/render/png_writer.h"
#include "map_pass_fixture.h"

#include <filesystem>
#include <tuple>

namespace {

// Each test writes a small map into a temporary work folder, enters it through StartLocalSession
// and checks the client's state, the session log and the pixels read back. The fixture inherits
// the 2560 x 1440 window at UI scale 200 and the map pass drawing from MapPassTest, but draws its
// own client's HexMngr instead of the base's hex. Zoom, mouse and sprite state live in the globals
// GameOpt and SprMngr, so a test must read a result before the next load, rebuild or scene changes
// it.
class LocalSessionTest : public MapPassTest {
protected:
    void SetUp() override
    {
        MapPassTest::SetUp();
        ASSERT_TRUE(LogToFile("session.log"));
    }
    // The client goes first, while the log and the base fixture's rendering are still up, so its
    // destructor can use both.
    void TearDown() override
    {
        client.reset();
        LogFinish();
        MapPassTest::TearDown();
    }
    // Closes the log so that everything written is in the file, copies the text, then opens the
    // log again for the rest of the test.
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
        // Index into map.Art, counted from 0: entry 1 is the 24 x 44 yellow figure.
        player.Art = 1;
        MapCritter other = player;
        other.Id = 6;
        other.X = 50;
        other.Flags = 0;
        // The player comes second, so a critter that is not the chosen one arrives first and must
        // not set off the zoom fit.
        map.Critters = {other, player};
        std::vector<uint8_t> bytes = EncodeMap(map);
        // Built from a range, not a C string, because the encoded map holds zero bytes that would
        // cut it short.
        WriteTextFile("data/maps/" + name + ".dmap", std::string(bytes.begin(), bytes.end()));
    }
    // Declared before the client, so the folder exists when the client is constructed and outlives
    // it.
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
    // The ring leaves 70 columns inside, while 2560 pixels at 32 per hex show 80 at zoom 1.0, so
    // the fit has to go below 1.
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
    // GetHexCurrentPosition gives the hex's corner in map pixels; half a hex reaches its centre,
    // and dividing by the zoom turns map pixels into real ones.
    const int x = static_cast<int>((hx + GameOpt.MapHexWidth / 2) / zoom);
    // The figure's feet are on the hex centre, so 22, half of its 44 rows, moves the probe up to
    // its middle.
    const int y = static_cast<int>((hy + GameOpt.MapHexHeight / 2 - 22) / zoom);
    EXPECT_NEAR(x, 1280, 200);
    EXPECT_NEAR(y, 720, 200);
    const uint32_t figure = At(pixels, x, y);
    // The figure's red is 0xE0, so 0x80 separates it clearly from the ground.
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

// Copies the values out in tree order, so the result stays valid after a rebuild refills the tree,
// and a changed order counts as a difference.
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
        // Rebuilding around the current screen hex keeps the view where it is, which makes the two
        // pictures comparable.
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
    // Both critters must be present, otherwise two empty trees would compare equal below.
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
    // Hex (1, 1) is far outside the view around (46, 70), so the main tree grows from 2 entries to
    // 3, not 4.
    far.X = 1;
    far.Y = 1;
    client->Net_OnAddCritter(near);
    client->Net_OnAddCritter(far);
    ASSERT_TRUE(map.TransitCritter(map.GetCritter(6), 51, 70));
    const ViewPicture added = picture();
    // Checked before rebuilt() runs again, since that call refills the trees itself; the baseline
    // was likewise taken after the first rebuild.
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
    // Queued sprites must be drawn before the targets are read.
    SprMngr.Flush();
    std::vector<uint32_t> mapPixels, framed;
    ASSERT_TRUE(SprMngr.ReadRenderTarget(*target, mapPixels));
    ASSERT_TRUE(SprMngr.ReadRenderTarget(SprMngr.rtMain, framed));
    EXPECT_TRUE(mapPixels == framed);
    SprMngr.SetUiMode(true);
    SprMngr.DrawSprite(SolidSprite(40, 30, kMarked), 101, 57);
    SprMngr.Flush();
    // Read while the scene is open; the window is read only after EndScene has copied the frame to
    // it.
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
    // Interface point (101, 57) at scale 200 is real (202, 114). Finding the marker there shows
    // that the equal images are not both blank.
    EXPECT_EQ(At(window, 202, 114), kMarked);
}

TEST_F(LocalSessionTest, MapArtFromNamesAndImageFiles)
{
    std::vector<uint32_t> png(12 * 7, 0xFF336699);
    std::filesystem::create_directories("data/art/tiles/stone");
    ASSERT_TRUE(SavePng("data/art/tiles/stone/slab.png", 12, 7, png));
    MapArtCache cache;
    // In order: a colour alone, which takes the map hex's size; a colour with its own size; a file
    // below data/art/tiles; then a missing file, bad hex digits and a zero width, which all give
    // id 0.
    const std::vector<std::string> names = {"#FF112233",   "#80445566/10x20", "stone/slab.png",
                                            "missing.png", "#GG000000",       "#FF000000/0x20"};
    std::vector<uint32_t> ids = LoadMapArt(names, cache);
    // A failed name keeps its place as 0, so the indices that tiles and critters hold still match.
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
    // The same ring as in "town", so only map id 0 makes the difference: the zoom stays at 1.0.
    WriteMap("world", 0);
    ASSERT_TRUE(StartLocalSession(*client, "world"));
    EXPECT_EQ(GameOpt.SpritesZoom, 1.0f);
    std::string log = Log();
    EXPECT_NE(log.find("Change map...\n"), std::string::npos);
    EXPECT_EQ(log.find("Zoom fit"), std::string::npos);

    client = std::make_unique<DAClient>();
    // Five bytes, too few for the header, so loading stops there and no map is entered.
    WriteTextFile("data/maps/broken.dmap", "DMAP\x01");
    EXPECT_FALSE(StartLocalSession(*client, "broken"));
    EXPECT_FALSE(client->HexMngr.IsMapLoaded());
    // Both messages are searched as one string, so they must follow each other directly.
    EXPECT_NE(Log().find("LoadMapFile - Map file<broken.dmap> is shorter than its header.\n"
                         "StartLocalSession - Local map<broken> not entered.\n"),
              std::string::npos);
}

}  // namespace
