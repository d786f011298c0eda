// Scaled interface art and the art modes, on image files in a game folder of the test's own:
// loose files and ZIP packs, read back through the sprite manager and from the frame.
#include "art_fixture.h"

#include "drossmoor/options.h"
#include "drossmoor/scaled_art.h"
#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/paths.h"
#include "engine/render/animation3d.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
const std::string kIntrface = "data/art/intrface/";
const std::string kCritters = "data/art/critters/";

// Tags in the blue channel tell which file a pixel came from.
constexpr uint8_t kPlainTag = 0x10;
constexpr uint8_t kScaledTag = 0x20;

uint32_t Place(int x, int y, uint8_t tag)
{
    return 0xFF000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8) | tag;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Png(int w, int h, uint8_t tag)
{
    return EncodePng(w, h, PlacePixels(w, h, tag));
}

SpriteInfo* Frame0(const std::unique_ptr<AnyFrames>& anim)
{
    return anim ? SprMngr.GetSpriteInfo(anim->GetSprId(0)) : nullptr;
}

}  // namespace

TEST(ScaledArt, NamesFactorsAndColorKey)
{
    std::string scaled;
    EXPECT_TRUE(ScaledArtName("panel.png", 2, scaled));
    EXPECT_EQ(scaled, "panel@2x.png");
    EXPECT_TRUE(ScaledArtName("v1.0/panel.tga", 3, scaled));
    EXPECT_EQ(scaled, "v1.0/panel@3x.tga");
    EXPECT_FALSE(ScaledArtName("panel", 2, scaled));
    EXPECT_FALSE(ScaledArtName("panel.", 2, scaled));
    EXPECT_TRUE(ScaledArtName(std::string(4079, 'a') + ".png", 4, scaled));
    EXPECT_FALSE(ScaledArtName(std::string(4080, 'a') + ".png", 4, scaled));

    const int saved = UiScale;
    const std::pair<int, int> factors[] = {{100, 0}, {150, 0}, {200, 2}, {250, 0},
                                           {300, 3}, {350, 0}, {400, 4}};
    for (auto [scale, factor] : factors) {
        UiScale = scale;
        EXPECT_EQ(ScaledArtFactor(), factor) << scale;
    }
    UiScale = saved;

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
    AddPack("interface.zip", {{"art/intrface/panel@4x.png", Png(160, 120, kScaledTag)}});
    struct Case {
        int uiScale;
        int scale;  // 1: the plain file
    };
    for (Case c :
         {Case{100, 1}, Case{150, 1}, Case{200, 2}, Case{250, 1}, Case{300, 3}, Case{400, 4}}) {
        Open({1920, 1080, c.uiScale});
        auto anim = SprMngr.LoadSingleImage("panel.png", PT_ART_INTRFACE, DecodePng);
        SpriteInfo* si = Frame0(anim);
        ASSERT_NE(si, nullptr) << c.uiScale;
        EXPECT_EQ(anim->CntFrm, 1);
        EXPECT_EQ(anim->Ticks, 100u);
        EXPECT_EQ(si->Width, 40) << c.uiScale;
        EXPECT_EQ(si->Height, 30) << c.uiScale;
        EXPECT_EQ(SpriteScaleOf(SprMngr.spriteScales, anim->Ind[0]), c.scale == 1 ? 0 : c.scale);
        const uint8_t tag = c.scale == 1 ? kPlainTag : kScaledTag;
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

    auto only = SprMngr.LoadSingleImage("only.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_NE(Frame0(only), nullptr);
    EXPECT_EQ(Frame0(only)->Width, 10);

    EXPECT_EQ(SprMngr.LoadSingleImage("broken.png", PT_ART_INTRFACE, DecodePng), nullptr);
    const std::string refusal =
        "SpriteManager::LoadSingleImage - Can't decode file<broken@2x.png>, reason<";
    const size_t at = LogText().find(refusal);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(LogText().substr(at + refusal.size(), 1), ">") << "the refusal gives no reason";

    auto odd = SprMngr.LoadSingleImage("odd.png", PT_ART_INTRFACE, DecodePng);
    ASSERT_NE(Frame0(odd), nullptr);
    EXPECT_EQ(Frame0(odd)->Width, 50);
    EXPECT_EQ(Frame0(odd)->Height, 25);

    auto noext = SprMngr.LoadSingleImage("noext", PT_ART_INTRFACE, DecodePng);
    ASSERT_NE(Frame0(noext), nullptr);
    EXPECT_EQ(Frame0(noext)->Width, 6);

    auto hero = SprMngr.LoadSingleImage("hero.png", PT_ART_CRITTERS, DecodePng);
    ASSERT_NE(Frame0(hero), nullptr);
    EXPECT_EQ(Frame0(hero)->Width, 8);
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
    EXPECT_FALSE(SprMngr.IsSpritePixelOpaque(id, 0, 0, false));
    EXPECT_TRUE(SprMngr.IsSpritePixelOpaque(id, 2, 0, false));
}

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
    ASSERT_EQ(plain->Ind[0], id);
    EXPECT_EQ(SpriteScaleOf(SprMngr.spriteScales, id), 0);
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 10, 7, false), Place(10, 7, kPlainTag));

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
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 21, 0, false), 0u);
    EXPECT_EQ(SprMngr.GetSpritePixel(id, 0, 11, false), 0u);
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
    SprMngr.DrawSprite(sharp->Ind[0], 5, 5);
    SprMngr.DrawSprite(soft->Ind[0], 50, 5);
    SprMngr.Flush();
    std::vector<uint32_t> frame = FramePixels();
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
            ASSERT_EQ(At(frame, 10 + x, 10 + y), Place(x, y, kScaledTag)) << x << ", " << y;
            ASSERT_EQ(At(frame, 100 + x, 10 + y), Place(x / 2, y / 2, kPlainTag)) << x << ", " << y;
        }
    EXPECT_EQ(At(frame, 50, 10), kBlack);
}

TEST_F(ArtTest, OversizedImagesAreRefusedBeforeTheAtlasComputes)
{
    Open({800, 600, 100});
    // Sizes that wrap `w * h * 4` and `w + 2` in 32 bits.
    const uint32_t sizes[][2] = {
        {0x40000000u, 1}, {1, 0x40000001u}, {0xFFFFFFFFu, 1}, {kMaxImageSide + 1, 1}};
    for (const auto& size : sizes) {
        const uint32_t record[4] = {0, size[0], size[1], 0xFFFFFFFF};
        EXPECT_EQ(SprMngr.AddAtlasSprite(std::make_unique<SpriteInfo>(), record, sizeof(record)),
                  0u)
            << size[0] << " x " << size[1];
    }
    // An honest record one pixel wider than any image may be.
    std::vector<uint32_t> wide(3 + kMaxImageSide + 1, 0xFFFFFFFF);
    wide[0] = 0;
    wide[1] = kMaxImageSide + 1;
    wide[2] = 1;
    EXPECT_EQ(SprMngr.AddAtlasSprite(std::make_unique<SpriteInfo>(), wide.data(),
                                     static_cast<uint32_t>(wide.size() * 4)),
              0u);
    const uint32_t ok[4] = {0, 1, 1, 0xFFFFFFFF};
    EXPECT_NE(SprMngr.AddAtlasSprite(std::make_unique<SpriteInfo>(), ok, sizeof(ok)), 0u);
}

// The mode line belongs to the first load of the run that gets past the extension check.
TEST_F(ArtTest, FirstLoadLogsTheClassicModeOnce)
{
    Open({800, 600, 100});
    StartLog();
    WriteLoose(kIntrface + "a.png", Png(4, 3, kPlainTag));
    EXPECT_EQ(SprMngr.LoadAnimation("a", PT_ART_INTRFACE), nullptr);
    EXPECT_EQ(Count(LogText(), "Graphics: "), 0);
    EXPECT_TRUE(SprMngr.LoadAnimation("a.png", PT_ART_INTRFACE));
    EXPECT_TRUE(SprMngr.LoadAnimation("a.png", PT_ART_INTRFACE));
    EXPECT_EQ(Count(LogText(), "Graphics: Classic (remastered art loads as FRM).\n"), 1);
    EXPECT_EQ(Count(LogText(), "Graphics: "), 1);
}

TEST_F(ArtTest, LoadAnimationDispatchesByExtension)
{
    EXPECT_EQ(SprMngr.LoadAnimation("x.png", PT_ART_INTRFACE), nullptr);  // not initialised
    Open({800, 600, 100});
    StartLog();
    WriteLoose(kIntrface + "a.PNG", Png(4, 3, kPlainTag));
    WriteLoose(kIntrface + "a.tga", EncodeTga(5, 2, PlacePixels(5, 2, kScaledTag)));
    WriteLoose(kIntrface + "walk.fr2", MakeFrm(4, {{4, 2, 1, 0, 7}, {6, 2, -1, 3, 9}}));
    WriteLoose(kIntrface + "anims/torch.dafrm",
               Text("dafrm 1\noffset -3 -9\nframe t0.png\nframe t1.tga 2 -1\n"));
    WriteLoose(kIntrface + "anims/t0.png", Png(3, 3, kPlainTag));
    WriteLoose(kIntrface + "anims/t1.tga", EncodeTga(2, 2, PlacePixels(2, 2, kScaledTag)));

    auto png = SprMngr.LoadAnimation("a.PNG", PT_ART_INTRFACE);
    ASSERT_NE(Frame0(png), nullptr);
    EXPECT_EQ(Frame0(png)->Width, 4);
    auto tga = SprMngr.LoadAnimation("a.tga", PT_ART_INTRFACE);
    ASSERT_NE(Frame0(tga), nullptr);
    EXPECT_EQ(SprMngr.GetSpritePixel(tga->Ind[0], 4, 1, false), Place(4, 1, kScaledTag));

    auto frm = SprMngr.LoadAnimation("walk.fr2", PT_ART_INTRFACE);
    ASSERT_TRUE(frm);
    ASSERT_EQ(frm->CntFrm, 2);
    EXPECT_EQ(frm->Ticks, 500u);  // 2 frames at 4 per second
    EXPECT_EQ(frm->NextX[1], -1);
    EXPECT_EQ(frm->NextY[1], 3);
    SpriteInfo* second = SprMngr.GetSpriteInfo(frm->Ind[1]);
    EXPECT_EQ(second->Width, 6);
    EXPECT_EQ(second->OffsX, -3);  // anchored at the bottom centre
    EXPECT_EQ(second->OffsY, -2);

    auto torch = SprMngr.LoadAnimation("anims/torch.dafrm", PT_ART_INTRFACE);
    ASSERT_TRUE(torch);
    ASSERT_EQ(torch->CntFrm, 2);
    EXPECT_EQ(torch->Ticks, 200u);
    EXPECT_EQ(torch->NextX[1], 2);
    SpriteInfo* t1 = SprMngr.GetSpriteInfo(torch->Ind[1]);
    EXPECT_EQ(t1->Width, 2);
    EXPECT_EQ(t1->OffsX, -3);
    EXPECT_EQ(t1->OffsY, -9);

    struct Failing {
        const char* name;
        const char* logLine;  // "" when none is promised
    };
    const Failing failing[] = {
        {"noextension", "SpriteManager::LoadAnimation - Extension not found, file<noextension>.\n"},
        {"ends.", "SpriteManager::LoadAnimation - Extension not found, file<ends.>.\n"},
        {"image.xyz", "SpriteManager::LoadAnimation - Unsupported image file format<xyz>, "
                      "file<image.xyz>.\n"},
        {"door.bam", ""},
        {"hero.fo3d", ""},
        {"missing.png", ""},
        {"", ""},
    };
    for (const Failing& f : failing) {
        EXPECT_EQ(SprMngr.LoadAnimation(f.name, PT_ART_INTRFACE), nullptr) << f.name;
        auto placeholder = SprMngr.LoadAnimation(f.name, PT_ART_INTRFACE, kAnimPlaceholder);
        ASSERT_TRUE(placeholder) << f.name;
        EXPECT_EQ(placeholder->CntFrm, 1);
        EXPECT_EQ(Frame0(placeholder)->Width, 1);
        EXPECT_NE(LogText().find(f.logLine), std::string::npos) << f.name;
    }
    EXPECT_EQ(SprMngr.LoadAnimation(nullptr, PT_ART_INTRFACE), nullptr);
}

TEST_F(ArtTest, BadArtLoadsAsNothingWithALogLine)
{
    Open({800, 600, 100});
    StartLog();
    Bytes frm = MakeFrm(10, {{2, 2, 0, 0, 1}, {2, 2, 0, 0, 1}});
    frm[9] = 9;  // claims 9 frames
    WriteLoose(kIntrface + "lies.frm", frm);
    WriteLoose(kIntrface + "bad.dafrm", Text("dafrm 1\nframe a.png 1\n"));
    WriteLoose(kIntrface + "hole.dafrm", Text("dafrm 1\nframe ok.png\nframe gone.png\n"));
    WriteLoose(kIntrface + "ok.png", Png(2, 2, kPlainTag));
    Bytes png = Png(8, 8, kPlainTag);
    png.resize(40);
    WriteLoose(kIntrface + "cut.png", png);

    for (const char* name : {"lies.frm", "bad.dafrm", "hole.dafrm", "cut.png"})
        EXPECT_EQ(SprMngr.LoadAnimation(name, PT_ART_INTRFACE), nullptr) << name;
    const std::string log = LogText();
    EXPECT_NE(log.find("SpriteManager::LoadAnimationFrm - Can't read file<lies.frm>, reason<frame "
                       "2 of 9 lies past the end of the file>.\n"),
              std::string::npos);
    EXPECT_NE(log.find("SpriteManager::LoadAnimationDafrm - Can't read file<bad.dafrm>, "
                       "reason<line 2: \"frame\" takes an image file and optionally a shift x y>"),
              std::string::npos);
    EXPECT_NE(log.find("SpriteManager::LoadAnimationDafrm - Can't load frame<gone.png> of "
                       "file<hole.dafrm>.\n"),
              std::string::npos);
    EXPECT_NE(log.find("SpriteManager::LoadSingleImage - Can't decode file<cut.png>"),
              std::string::npos);
}

// A frame name is checked like any name from a game file: nothing outside the game folder.
TEST_F(ArtTest, DafrmFrameNamesStayInsideTheGameFolder)
{
    Open({800, 600, 100});
    StartLog();
    WriteLoose("./outside.png", Png(2, 2, kPlainTag));
    WriteLoose(kIntrface + "anims/inside.png", Png(2, 2, kPlainTag));
    const char* escaping[] = {"../../../../outside.png", "..\\..\\..\\..\\outside.png",
                              "a/../../../../../outside.png"};
    for (const char* frame : escaping) {
        WriteLoose(kIntrface + "anims/out.dafrm",
                   Text(std::string("dafrm 1\nframe inside.png\nframe ") + frame + "\n"));
        EXPECT_EQ(SprMngr.LoadAnimation("anims/out.dafrm", PT_ART_INTRFACE), nullptr) << frame;
        EXPECT_NE(LogText().find(std::string("SpriteManager::LoadAnimationDafrm - Frame<") + frame +
                                 "> of file<anims/out.dafrm> is not a plain relative name.\n"),
                  std::string::npos)
            << frame;
    }
}

// 65535 frames of one small image: refused by the frame budget before any is decoded.
TEST_F(ArtTest, AnimationsAreBoundByTheirBudgets)
{
    Open({800, 600, 100});
    StartLog();
    WriteLoose(kIntrface + "dot.png", Png(10, 11, kPlainTag));
    std::string many = "dafrm 1\n";
    for (uint32_t i = 0; i < AnyFrames::kMaxFrames; i++)
        many += "frame dot.png\n";
    WriteLoose(kIntrface + "many.dafrm", Text(many));
    EXPECT_EQ(SprMngr.LoadAnimation("many.dafrm", PT_ART_INTRFACE), nullptr);
    EXPECT_NE(LogText().find("SpriteManager::LoadAnimationDafrm - Can't read file<many.dafrm>, "
                             "reason<line 4098: direction 0 has more than the budget of 4096 "
                             "frames>.\n"),
              std::string::npos);

    // The decoded pixels of every frame come out of one budget.
    uint64_t left = 110 + 109;
    EXPECT_TRUE(SprMngr.LoadSingleImage("dot.png", PT_ART_INTRFACE, DecodePng, left));
    EXPECT_EQ(left, 109u);
    EXPECT_EQ(SprMngr.LoadSingleImage("dot.png", PT_ART_INTRFACE, DecodePng, left), nullptr);
    EXPECT_EQ(left, 109u);
    EXPECT_NE(LogText().find("SpriteManager::LoadSingleImage - File<dot.png> of <10> x <11> "
                             "pixels passes the budget of <67108864> pixels per animation.\n"),
              std::string::npos);
}

// All art together has a budget too: what would pass it loads as nothing, and what still fits
// on a page already made loads.
TEST_F(ArtTest, AllArtTogetherIsBoundByItsBudget)
{
    Open({800, 600, 100});
    StartLog();
    const int wide = SprMngr.baseTextureSize + 10;
    const std::vector<uint32_t> pixels(static_cast<size_t>(wide) * 2, 0xFF102030);
    ASSERT_NE(SprMngr.LoadSpriteFromPixels(4, 4, pixels.data()), 0u);
    const uint64_t inUse = SprMngr.artPixels;
    SprMngr.artPixelBudget = inUse + uint64_t(wide + 2) * 4 - 1;
    EXPECT_EQ(SprMngr.LoadSpriteFromPixels(wide, 2, pixels.data()), 0u);
    EXPECT_NE(SprMngr.LoadSpriteFromPixels(4, 4, pixels.data()), 0u);
    EXPECT_NE(LogText().find("SpriteManager::AddAtlasSprite - Image of <" + std::to_string(wide) +
                             "> x <2> pixels passes the budget of <" +
                             std::to_string(SprMngr.artPixelBudget) + "> pixels of all art, <" +
                             std::to_string(inUse) + "> in use.\n"),
              std::string::npos)
        << LogText();
    SprMngr.artPixelBudget++;
    EXPECT_NE(SprMngr.LoadSpriteFromPixels(wide, 2, pixels.data()), 0u);
    EXPECT_EQ(SprMngr.artPixels, SprMngr.artPixelBudget);
}

TEST_F(ArtTest, ClassicModeLogsTheFirst30Swaps)
{
    Open({800, 600, 100});
    StartLog();
    std::map<std::string, Bytes> pack;
    for (int i = 0; i < 35; i++) {
        pack["art/intrface/b" + std::to_string(i) + ".png"] = Png(4, 4, kScaledTag);
        WriteLoose(kIntrface + "b" + std::to_string(i) + ".frm", MakeFrm(10, {{3, 1, 0, 0, 1}}));
    }
    AddPack("drossmoor_REMASTER_Static.zip", pack);
    for (int i = 0; i < 35; i++) {
        auto anim =
            SprMngr.LoadAnimation(("b" + std::to_string(i) + ".png").c_str(), PT_ART_INTRFACE);
        ASSERT_NE(Frame0(anim), nullptr) << i;
        EXPECT_EQ(Frame0(anim)->Width, 3) << i;  // the FRM's
    }
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "Classic graphics: "), 30);
    EXPECT_NE(log.find("Classic graphics: <b0.png> loads as <b0.frm>.\n"), std::string::npos);
    EXPECT_NE(log.find("Classic graphics: <b29.png> loads as <b29.frm>.\n"), std::string::npos);
    EXPECT_EQ(log.find("<b30.png>"), std::string::npos);
}

TEST_F(ArtTest, ClassicModeSwapsOnlyPackedRemasteredPngAndDafrm)
{
    Open({800, 600, 100});
    const Bytes frm = MakeFrm(10, {{3, 1, 0, 0, 1}});
    AddPack("plain_art.zip", {{"art/intrface/plainpack.png", Png(4, 4, kScaledTag)}});
    AddPack("remaster_static.zip",
            {{"art/intrface/loose.png", Png(4, 4, kScaledTag)},
             {"art/intrface/pic.tga", EncodeTga(4, 4, PlacePixels(4, 4, kScaledTag))},
             {"art/intrface/anim.dafrm", Text("dafrm 1\nframe f.png\n")},
             {"art/intrface/f.png", Png(4, 4, kScaledTag)},
             {"art/intrface/nofrm.png", Png(4, 4, kScaledTag)},
             {"art/critters/nofrm.png", Png(4, 4, kScaledTag)},
             {"art/critters/packed.frm", frm},
             {"art/critters/packed.png", Png(4, 4, kScaledTag)}});
    WriteLoose(kIntrface + "loose.png", Png(4, 4, kPlainTag));
    for (const char* stem : {"loose", "plainpack", "pic", "anim"})
        WriteLoose(kIntrface + stem + ".frm", frm);
    struct Case {
        const char* name;
        int pathType;
        uint32_t flags;
        int width;  // 3: the FRM, 4: the requested art, 0: none
    };
    const Case cases[] = {
        {"loose.png", PT_ART_INTRFACE, 0, 4},      // a loose file is never pack art
        {"plainpack.png", PT_ART_INTRFACE, 0, 4},  // the pack's name lacks the word
        {"pic.tga", PT_ART_INTRFACE, 0, 4},        // only PNG and dafrm swap
        {"anim.dafrm", PT_ART_INTRFACE, 0, 3},
        {"nofrm.png", PT_ART_INTRFACE, 0, 4},                 // interface art falls back to the PNG
        {"nofrm.png", PT_ART_CRITTERS, 0, 0},                 // critter art gives none...
        {"nofrm.png", PT_ART_CRITTERS, kAnimPlaceholder, 0},  // ...not even the placeholder
        {"packed.png", PT_ART_CRITTERS, 0, 3},                // the FRM may be in a pack itself
    };
    for (const Case& c : cases) {
        auto anim = SprMngr.LoadAnimation(c.name, c.pathType, c.flags);
        SpriteInfo* si = Frame0(anim);
        EXPECT_EQ(si ? si->Width : 0, c.width) << c.name << " of type " << c.pathType;
    }
}

TEST_F(ArtTest, PackTestLooksAtTheFirstPackThatHoldsTheFile)
{
    AddPack("base.zip", {{"art/intrface/first.png", {1}}});
    AddPack("Remaster_Static_1.zip", {{"art/intrface/first.png", {1}},
                                      {"art/intrface/second.png", {1}},
                                      {"art/intrface/Mixed.PNG", {1}},
                                      {"art/intrface/loose.png", {1}}});
    WriteLoose(kIntrface + "loose.png", {1});
    struct Case {
        const char* name;
        int pathType;
        const char* word;
        bool inPack;
    };
    const Case cases[] = {
        {"first.png", PT_ART_INTRFACE, "remaster_static", false},
        {"second.png", PT_ART_INTRFACE, "remaster_static", true},
        {"second.png", PT_ART_INTRFACE, "REMASTER_STATIC", true},
        {"mixed.png", PT_ART_INTRFACE, "remaster_static", true},
        {"./sub/../second.png", PT_ART_INTRFACE, "remaster_static", true},
        {"loose.png", PT_ART_INTRFACE, "remaster_static", false},
        {"second.png", PT_ART_CRITTERS, "remaster_static", false},
        {"second.png", PATH_TYPE_COUNT, "remaster_static", false},
        {"", PT_ART_INTRFACE, "remaster_static", false},
        {"absent.png", PT_ART_INTRFACE, "remaster_static", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileManager::IsFileInPackNamed(c.name, c.pathType, c.word), c.inPack)
            << c.name << " " << c.pathType << " " << c.word;
    EXPECT_FALSE(FileManager::IsFileInPackNamed(nullptr, PT_ART_INTRFACE, "x"));
    EXPECT_FALSE(FileManager::IsFileInPackNamed("second.png", PT_ART_INTRFACE, nullptr));
    EXPECT_TRUE(FileManager::FileExists("second.png", PT_ART_INTRFACE));
    EXPECT_TRUE(FileManager::FileExists("loose.png", PT_ART_INTRFACE));
    EXPECT_FALSE(FileManager::FileExists("absent.png", PT_ART_INTRFACE));
}

TEST_F(ArtTest, OneFrameFrmInterfaceArtShowsItsScaledPng)
{
    WriteLoose(kIntrface + "btn.frm", MakeFrm(10, {{10, 6, 2, 3, 1}}));
    WriteLoose(kIntrface + "btn@2x.png", Png(20, 12, kScaledTag));
    WriteLoose(kIntrface + "btn@3x.png", Png(30, 18, kScaledTag));
    WriteLoose(kIntrface + "walk.frm", MakeFrm(10, {{10, 6, 0, 0, 1}, {10, 6, 0, 0, 1}}));
    WriteLoose(kIntrface + "walk@2x.png", Png(20, 12, kScaledTag));
    WriteLoose(kCritters + "btn.frm", MakeFrm(10, {{10, 6, 0, 0, 1}}));
    WriteLoose(kCritters + "btn@2x.png", Png(20, 12, kScaledTag));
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
        EXPECT_EQ(si->Width, 10);
        const bool button = std::string(c.name) == "btn.frm" && c.pathType == PT_ART_INTRFACE;
        EXPECT_EQ(anim->NextX[0], button ? 2 : 0);
        if (c.scale && button) {
            EXPECT_EQ(si->OffsX, -5);  // the FRM sprite's: its bottom centre
            EXPECT_EQ(si->OffsY, -6);
            EXPECT_EQ(anim->Ticks, 100u);
        }
        SprMngr.Finish();
    }
}

TEST_F(ArtTest, EggIsLoadedAtStartUpWhenTheGameHasOne)
{
    Open({800, 600, 100});
    EXPECT_EQ(SprMngr.sprEgg, nullptr);
    SprMngr.Finish();
    WriteLoose("data/art/misc/egg.png", Png(12, 8, kPlainTag));
    Open({800, 600, 100});
    ASSERT_NE(Frame0(SprMngr.sprEgg), nullptr);
    EXPECT_EQ(Frame0(SprMngr.sprEgg)->Width, 12);
}

// A run of its own: the mode line is the first load's.
class RemasteredArt : public ArtTest {
protected:
    void TearDown() override
    {
        DrossmoorGraphics = false;
        ArtTest::TearDown();
    }
};

TEST_F(RemasteredArt, NeverSwapsForFrm)
{
    DrossmoorGraphics = true;
    Open({800, 600, 100});
    StartLog();
    AddPack("remaster_static.zip", {{"art/critters/hero.png", Png(4, 4, kScaledTag)}});
    WriteLoose(kCritters + "hero.frm", MakeFrm(10, {{3, 1, 0, 0, 1}}));
    auto anim = SprMngr.LoadAnimation("hero.png", PT_ART_CRITTERS);
    ASSERT_NE(Frame0(anim), nullptr);
    EXPECT_EQ(Frame0(anim)->Width, 4);
    EXPECT_EQ(Count(LogText(), "Graphics: Drossmoor (remastered art).\n"), 1);
    EXPECT_EQ(Count(LogText(), "Classic graphics: "), 0);
}
