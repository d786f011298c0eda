// Scaled interface art on image files in a game folder of the test's own: the @Nx file at whole UI
// scales, its colour key and pixel lookup, and its texels on the window.
#include "art_fixture.h"

#include "drossmoor/options.h"
#include "drossmoor/scaled_art.h"
#include "engine/game_options.h"
#include "engine/paths.h"
#include "engine/render/animation3d.h"

TEST(ScaledArt, NamesFactorsAndColorKey)
{
    std::string scaled;
    EXPECT_TRUE(ScaledArtName("panel.png", 2, scaled));
    EXPECT_EQ(scaled, "panel@2x.png");
    // The suffix goes before the file's extension; the dot in the folder name is not taken for
    // one.
    EXPECT_TRUE(ScaledArtName("v1.0/panel.tga", 3, scaled));
    EXPECT_EQ(scaled, "v1.0/panel@3x.tga");
    // Without an extension, or with nothing after the dot, there is no scaled name.
    EXPECT_FALSE(ScaledArtName("panel", 2, scaled));
    EXPECT_FALSE(ScaledArtName("panel.", 2, scaled));
    // The longest name accepted here has 4083 characters, 4086 with the suffix; one more is
    // refused.
    EXPECT_TRUE(ScaledArtName(std::string(4079, 'a') + ".png", 4, scaled));
    EXPECT_FALSE(ScaledArtName(std::string(4080, 'a') + ".png", 4, scaled));

    // UiScale is a global and this test has no fixture to reset it, so it is put back by hand.
    const int saved = UiScale;
    // Only 200, 300 and 400 have a factor. 100 gives 0 just as the fractional scales do, meaning
    // that no scaled file is wanted.
    const std::pair<int, int> factors[] = {{100, 0}, {150, 0}, {200, 2}, {250, 0},
                                           {300, 3}, {350, 0}, {400, 4}};
    for (auto [scale, factor] : factors) {
        UiScale = scale;
        EXPECT_EQ(ScaledArtFactor(), factor) << scale;
    }
    UiScale = saved;

    // Pixels are 0xAARRGGBB. The three in the middle miss opaque blue by alpha or by one step of
    // blue and must survive; the matches at both ends show that the whole range is covered.
    uint32_t pixels[] = {0xFF0000FF, 0xFE0000FF, 0xFF0000FE, 0x000000FF, 0xFF0000FF};
    ApplyColorKey(pixels, 5);
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 5),
              (std::vector<uint32_t>{0, 0xFE0000FF, 0xFF0000FE, 0x000000FF, 0}));
}

TEST_F(ArtTest, ScaledFileIsChosenOnlyAtWholeScales)
{
    WriteLoose(kIntrface + "panel.png", Png(40, 30, kPlainTag));
    WriteLoose(kIntrface + "panel@2x.png", Png(80, 60, kScaledTag));
    WriteLoose(kIntrface + "panel@3x.png", Png(120, 90, kScaledTag));
    // The 4x picture exists only in a pack, so scale 400 also proves that the scaled name is
    // looked up there.
    AddPack("interface.zip", {{"art/intrface/panel@4x.png", Png(160, 120, kScaledTag)}});
    struct Case {
        int uiScale;
        int scale;  // 1: the plain file
    };
    for (Case c :
         {Case{100, 1}, Case{150, 1}, Case{200, 2}, Case{250, 1}, Case{300, 3}, Case{400, 4}}) {
        // Each scale gets a manager of its own, finished at the end of the pass, so no sprite
        // loaded at one scale is carried into the next.
        Open({1920, 1080, c.uiScale});
        auto anim = SprMngr.LoadSingleImage("panel.png", PT_ART_INTRFACE, DecodePng);
        SpriteInfo* si = Frame0(anim);
        ASSERT_NE(si, nullptr) << c.uiScale;
        EXPECT_EQ(anim->CntFrm, 1);
        EXPECT_EQ(anim->Ticks, 100u);
        // The size is in interface pixels whichever file was read: 120 x 90 at factor 3 is still
        // 40 x 30.
        EXPECT_EQ(si->Width, 40) << c.uiScale;
        EXPECT_EQ(si->Height, 30) << c.uiScale;
        // The table writes 1 for the plain file so that the coordinates below can be multiplied by
        // it; the sprite manager records 0 for such a sprite.
        EXPECT_EQ(SpriteScaleOf(SprMngr.spriteScales, anim->Ind[0]), c.scale == 1 ? 0 : c.scale);
        const uint8_t tag = c.scale == 1 ? kPlainTag : kScaledTag;
        // The lookup takes interface pixels and reads the file's own: at 300, (10, 7) is file
        // pixel (30, 21). The tag tells the scaled file from the plain one.
        EXPECT_EQ(SprMngr.GetSpritePixel(anim->Ind[0], 10, 7, false),
                  Place(10 * c.scale, 7 * c.scale, tag))
            << c.uiScale;
        SprMngr.Finish();
    }
}

TEST_F(ArtTest, ScaledLookupCases)
{
    Open({1920, 1080, 200});
    WriteLoose(kIntrface + "only@2x.png", Png(20, 10, kScaledTag));
    WriteLoose(kIntrface + "broken.png", Png(20, 10, kPlainTag));
    Bytes truncated = Png(20, 10, kScaledTag);
    truncated.resize(truncated.size() / 2);
    WriteLoose(kIntrface + "broken@2x.png", truncated);
    WriteLoose(kIntrface + "odd@2x.png", Png(101, 50, kScaledTag));
    WriteLoose(kIntrface + "noext", Png(6, 4, kPlainTag));
    WriteLoose(kIntrface + "noext@2x.", Png(12, 8, kScaledTag));
    WriteLoose(kCritters + "hero.png", Png(8, 8, kPlainTag));
    WriteLoose(kCritters + "hero@2x.png", Png(16, 16, kScaledTag));
    // Scaled art is looked for only among interface art, and only in its folder: a same-named
    // @2x file of the interface does not stand in for a critter's picture.
    WriteLoose(kIntrface + "hero@2x.png", Png(16, 16, kScaledTag));
    StartLog();

    // A scaled file is enough by itself, with no plain one beside it: 20 pixels at factor 2 are 10
    // wide.
    auto only = SprMngr.LoadSingleImage("only.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_NE(Frame0(only), nullptr);
    EXPECT_EQ(Frame0(only)->Width, 10);

    // A scaled file that exists but cannot be decoded fails the load. The intact broken.png is not
    // used in its place, and the log names the scaled file.
    EXPECT_EQ(SprMngr.LoadSingleImage("broken.png", PT_ART_INTRFACE, DecodePng), nullptr);
    const std::string refusal =
        "SpriteManager::LoadSingleImage - Can't decode file<broken@2x.png>, reason<";
    const size_t at = LogText().find(refusal);
    ASSERT_NE(at, std::string::npos);
    // An empty reason would put the closing bracket right after the opening one.
    EXPECT_NE(LogText().substr(at + refusal.size(), 1), ">") << "the refusal gives no reason";

    auto odd = SprMngr.LoadSingleImage("odd.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_NE(Frame0(odd), nullptr);
    // An odd size rounds down: 101 / 2 is 50.
    EXPECT_EQ(Frame0(odd)->Width, 50);
    EXPECT_EQ(Frame0(odd)->Height, 25);

    auto noext = SprMngr.LoadSingleImage("noext", PT_ART_INTRFACE, DecodePng);
    ASSERT_NE(Frame0(noext), nullptr);
    EXPECT_EQ(Frame0(noext)->Width, 6);

    auto hero = SprMngr.LoadSingleImage("hero.png", PT_ART_CRITTERS, DecodePng);
    ASSERT_NE(Frame0(hero), nullptr);
    EXPECT_EQ(Frame0(hero)->Width, 8);
    // The width cannot tell the files apart, as 16 / 2 is 8 too; the pixel's tag shows that the
    // plain critter picture was loaded.
    EXPECT_EQ(SprMngr.GetSpritePixel(hero->Ind[0], 3, 2, false), Place(3, 2, kPlainTag));

    EXPECT_EQ(SprMngr.LoadSingleImage("missing.png", PT_ART_INTRFACE, DecodePng), nullptr);
}

TEST_F(ArtTest, ColorKeyOnlyTakesExactlyOpaqueBlue)
{
    Open({800, 600, 100});
    WriteLoose(kIntrface + "key.png", EncodePng(3, 1, {0xFF0000FF, 0xFE0000FF, 0xFF0000FE}));
    auto anim = SprMngr.LoadSingleImage("key.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_NE(Frame0(anim), nullptr);
    const uint32_t id = anim->Ind[0];
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 0, 0, false), 0u);
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 1, 0, false), 0xFE0000FFu);
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 2, 0, false), 0xFF0000FEu);
    // A keyed pixel becomes 0, so it also stops counting as opaque, while blue that is one step
    // off stays solid.
    EXPECT_FALSE(SprMngr.IsSpritePixelOpaque(id, 0, 0, false));
    EXPECT_TRUE(SprMngr.IsSpritePixelOpaque(id, 2, 0, false));
}

// Scales are kept by sprite id, and a freed id is handed out again. An entry left behind would
// make the next sprite under that id read its pixels at the wrong place.
TEST_F(ArtTest, AReusedIdIsNotScaled)
{
    Open({1920, 1080, 200});
    WriteLoose(kIntrface + "big@2x.png", Png(40, 40, kScaledTag));
    WriteLoose(kIntrface + "plain.png", Png(40, 40, kPlainTag));

    auto scaled = SprMngr.LoadSingleImage("big.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_TRUE(scaled);
    const uint32_t id = scaled->Ind[0];
    ASSERT_EQ(SpriteScaleOf(SprMngr.spriteScales, id), 2);

    SprMngr.FreeSprite(id);
    auto plain = SprMngr.LoadSingleImage("plain.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_TRUE(plain);
    // The test means nothing unless the id really is reused, so this ends it otherwise.
    ASSERT_EQ(plain->Ind[0], id);
    EXPECT_EQ(SpriteScaleOf(SprMngr.spriteScales, id), 0);
    // With the old factor 2 still in force this would read (20, 14).
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 10, 7, false), Place(10, 7, kPlainTag));

    // The same again for an id that passes from scaled art to a rendered 3D sprite, which gets its
    // id by another route than an image load.
    SprMngr.FreeSprite(id);
    scaled = SprMngr.LoadSingleImage("big.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_EQ(scaled->Ind[0], id);
    SprMngr.FreeSprite(id);
    auto box = Animation3d::CreateBox(32.0f);
    ASSERT_TRUE(box);
    ASSERT_EQ(SprMngr.Render3dSprite(box.get(), 0), id);
    EXPECT_EQ(SpriteScaleOf(SprMngr.spriteScales, id), 0);
    // A 3D sprite has no pixels to look up.
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 1, 1, false), 0u);
}

TEST_F(ArtTest, PixelLookupKeepsTheLogicalBounds)
{
    Open({1920, 1080, 200});
    WriteLoose(kIntrface + "b@2x.png", Png(40, 20, kScaledTag));
    auto anim = SprMngr.LoadSingleImage("b.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_TRUE(anim);
    const uint32_t id = anim->Ind[0];
    EXPECT_EQ(SprMngr.GetSpritePixel(id, -1, 0, false), 0u);
    // 21 and 11 lie inside the 40 x 20 file but outside the sprite's 20 x 10, so the bounds must
    // be tested before the factor is applied.
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 21, 0, false), 0u);
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 0, 11, false), 0u);
    // The last pixel in bounds, (19, 9), doubles to (38, 18).
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 19, 9, false), Place(38, 18, kScaledTag));
    GameOpt.SpritesZoom = 2.0f;  // map pixels: (5, 3) is logical (10, 6)
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 5, 3, true), Place(20, 12, kScaledTag));
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 11, 0, true), 0u);
    EXPECT_EQ(SprMngr.GetSpritePixel(999, 0, 0, false), 0u);
}

// At UI scale 200 each texel of the @2x file lands on one real pixel; the plain file's texels
// each cover 2 x 2.
TEST_F(ArtTest, ScaledArtReachesTheWindowPixelForPixel)
{
    Open({1920, 1080, 200});
    WriteLoose(kIntrface + "sharp@2x.png", Png(40, 30, kScaledTag));
    WriteLoose(kIntrface + "soft.png", Png(20, 15, kPlainTag));
    auto sharp = SprMngr.LoadSingleImage("sharp.png", PT_ART_INTRFACE, DecodePng);
    auto soft = SprMngr.LoadSingleImage("soft.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_TRUE(sharp && soft);
    SprMngr.BeginScene(kBlack);
    // Positions are in interface pixels, so x 5 and 50 land on real pixels 10 and 100, and y 5 on
    // 10.
    SprMngr.DrawSprite(sharp->Ind[0], 5, 5);
    SprMngr.DrawSprite(soft->Ind[0], 50, 5);
    // FramePixels does not flush, so sprites still queued would be absent from the frame.
    SprMngr.Flush();
    std::vector<uint32_t> frame = FramePixels();
    // Both pictures cover 40 x 30 real pixels, so one loop checks them together; halving x and y
    // finds the plain file's texel.
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
            ASSERT_EQ(At(frame, 10 + x, 10 + y), Place(x, y, kScaledTag)) << x << ", " << y;
            ASSERT_EQ(At(frame, 100 + x, 10 + y), Place(x / 2, y / 2, kPlainTag)) << x << ", " << y;
        }
    // The sharp picture ends at real pixel 49; the one after it must still be background.
    EXPECT_EQ(At(frame, 50, 10), kBlack);
}

TEST_F(ArtTest, OneFrameFrmInterfaceArtShowsItsScaledPng)
{
    WriteLoose(kIntrface + "btn.frm", MakeFrm(10, {{10, 6, 2, 3, 1}}));
    WriteLoose(kIntrface + "btn@2x.png", Png(20, 12, kScaledTag));
    WriteLoose(kIntrface + "btn@3x.png", Png(30, 18, kScaledTag));
    // Two frames: the @2x file beside it must be ignored, since one still picture cannot stand in
    // for an animation.
    WriteLoose(kIntrface + "walk.frm", MakeFrm(10, {{10, 6, 0, 0, 1}, {10, 6, 0, 0, 1}}));
    WriteLoose(kIntrface + "walk@2x.png", Png(20, 12, kScaledTag));
    WriteLoose(kCritters + "btn.frm", MakeFrm(10, {{10, 6, 0, 0, 1}}));
    WriteLoose(kCritters + "btn@2x.png", Png(20, 12, kScaledTag));
    // Asking for classic.png ends at classic.frm, whose own @2x file is then used.
    AddPack("remaster_static.zip", {{"art/intrface/classic.png", Png(10, 6, kPlainTag)}});
    WriteLoose(kIntrface + "classic.frm", MakeFrm(10, {{10, 6, 0, 0, 1}}));
    WriteLoose(kIntrface + "classic@2x.png", Png(20, 12, kScaledTag));
    struct Case {
        int uiScale;
        const char* name;
        int pathType;
        int scale;  // of frame 0's sprite: 0 when the FRM's own sprite stays
    };
    const Case cases[] = {
        {200, "btn.frm", PT_ART_INTRFACE, 2},     {300, "btn.frm", PT_ART_INTRFACE, 3},
        {150, "btn.frm", PT_ART_INTRFACE, 0},     {250, "btn.frm", PT_ART_INTRFACE, 0},
        {200, "walk.frm", PT_ART_INTRFACE, 0},    {200, "btn.frm", PT_ART_CRITTERS, 0},
        {400, "btn.frm", PT_ART_INTRFACE, 0},      // no @4x file
        {200, "classic.png", PT_ART_INTRFACE, 2},  // swapped for the FRM first
    };
    for (const Case& c : cases) {
        Open({1920, 1080, c.uiScale});
        auto anim = SprMngr.LoadAnimation(c.name, c.pathType);
        SpriteInfo* si = Frame0(anim);
        ASSERT_NE(si, nullptr) << c.name << " at " << c.uiScale;
        EXPECT_EQ(SpriteScaleOf(SprMngr.spriteScales, anim->Ind[0]), c.scale)
            << c.name << " at " << c.uiScale << " type " << c.pathType;
        // The same width in every case: 20 / 2 and 30 / 3 both equal the FRM's 10, so a swapped
        // picture does not change the layout.
        EXPECT_EQ(si->Width, 10);
        const bool button = std::string(c.name) == "btn.frm" && c.pathType == PT_ART_INTRFACE;
        // The frame's shift of 2 comes from the FRM and stays whether or not its picture was
        // swapped.
        EXPECT_EQ(anim->NextX[0], button ? 2 : 0);
        if (c.scale && button) {
            EXPECT_EQ(si->OffsX, -5);  // the FRM sprite's: its bottom centre
            EXPECT_EQ(si->OffsY, -6);
            EXPECT_EQ(anim->Ticks, 100u);
        }
        SprMngr.Finish();
    }
}
