// The map pass at the real size, read back from GL: culling in map pixels and contours at the
// window's edge.
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/render/animation3d.h"
#include "map_pass_fixture.h"
#include "plugins/davuzad.h"

// The plug-in export, linked into this program.
extern "C" TileEntry* DAVUZAD_CDECL Field_ChangeTile(Field* field, AnyFrames* anim, int16_t ox,
                                                     int16_t oy, uint8_t layer, bool roof);

namespace {

constexpr uint32_t kOutline = 0xFFFFFF00;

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

}  // namespace
