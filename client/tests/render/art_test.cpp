// Art loading on image files in a game folder of the test's own: the sprite manager's formats by
// extension, bad and hostile art, and the budgets of an animation and of all art.
#include "art_fixture.h"

#include "engine/paths.h"

// A record is three words, the second and third being width and height, followed by the pixels. A
// result of 0 means the sprite was refused.
TEST_F(ArtTest, OversizedImagesAreRefusedBeforeTheAtlasComputes)
{
    Open({800, 600, 100});
    // Sizes that wrap `w * h * 4` and `w + 2` in 32 bits.
    const uint32_t sizes[][2] = {
        {0x40000000u, 1}, {1, 0x40000001u}, {0xFFFFFFFFu, 1}, {kMaxImageSide + 1, 1}};
    for (const auto& size : sizes) {
        // There is one real pixel here, 4 bytes. For 1 x 0x40000001 the product w * h * 4 wraps to
        // exactly 4, so a 32-bit size check would accept it; 0xFFFFFFFF + 2 wraps to 1.
        const uint32_t record[4] = {0, size[0], size[1], 0xFFFFFFFF};
        EXPECT_EQ(SprMngr.AddAtlasSprite(std::make_unique<SpriteInfo>(), record, sizeof(record)),
                  0u)
            << size[0] << " x " << size[1];
    }
    // An honest record one pixel wider than any image may be.
    std::vector<uint32_t> wide(3 + kMaxImageSide + 1, 0xFFFFFFFF);
    // The length matches the stated size here, so the limit on an image side is what has to refuse
    // it.
    wide[0] = 0;
    wide[1] = kMaxImageSide + 1;
    wide[2] = 1;
    EXPECT_EQ(SprMngr.AddAtlasSprite(std::make_unique<SpriteInfo>(), wide.data(),
                                     static_cast<uint32_t>(wide.size() * 4)),
              0u);
    // The same layout with an honest 1 x 1 size loads, which shows that the refusals above come
    // from the sizes.
    const uint32_t ok[4] = {0, 1, 1, 0xFFFFFFFF};
    EXPECT_NE(SprMngr.AddAtlasSprite(std::make_unique<SpriteInfo>(), ok, sizeof(ok)), 0u);
}

TEST_F(ArtTest, LoadAnimationDispatchesByExtension)
{
    EXPECT_EQ(SprMngr.LoadAnimation("x.png", PT_ART_INTRFACE), nullptr);  // not initialised
    Open({800, 600, 100});
    StartLog();
    WriteLoose(kIntrface + "a.PNG", Png(4, 3, kPlainTag));
    WriteLoose(kIntrface + "a.tga", EncodeTga(5, 2, PlacePixels(5, 2, kScaledTag)));
    // The second frame is 6 wide and 2 high, hence the offsets -6 / 2 = -3 and -2 below; its shift
    // of -1, 3 comes back in NextX and NextY.
    WriteLoose(kIntrface + "walk.fr2", MakeFrm(4, {{4, 2, 1, 0, 7}, {6, 2, -1, 3, 9}}));
    // Frame names are looked up next to the dafrm file, so t0.png and t1.tga lie in anims as well.
    // The offset also reaches the second frame, while the trailing 2 -1 is that frame's own shift.
    WriteLoose(kIntrface + "anims/torch.dafrm",
               Text("dafrm 1\noffset -3 -9\nframe t0.png\nframe t1.tga 2 -1\n"));
    WriteLoose(kIntrface + "anims/t0.png", Png(3, 3, kPlainTag));
    WriteLoose(kIntrface + "anims/t1.tga", EncodeTga(2, 2, PlacePixels(2, 2, kScaledTag)));

    auto png = SprMngr.LoadAnimation("a.PNG", PT_ART_INTRFACE);
    ASSERT_NE(Frame0(png), nullptr);
    EXPECT_EQ(Frame0(png)->Width, 4);
    auto tga = SprMngr.LoadAnimation("a.tga", PT_ART_INTRFACE);
    ASSERT_NE(Frame0(tga), nullptr);
    // (4, 1) is the last pixel of the 5 x 2 picture, so a flipped or mirrored decode would give
    // other coordinates, and the tag shows that it came from the TGA.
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
    // The file states no rate, and 200 ms for 2 frames means a default of 10 per second.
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
    // The same failure gives null by default and a single frame 1 pixel wide with
    // kAnimPlaceholder.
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
    // The frame count is a big-endian 16-bit value at offset 8, and byte 9 is its low half. The
    // log counts frames from 0: 0 and 1 are present, so frame 2 is the first past the end.
    frm[9] = 9;  // claims 9 frames
    WriteLoose(kIntrface + "lies.frm", frm);
    WriteLoose(kIntrface + "bad.dafrm", Text("dafrm 1\nframe a.png 1\n"));
    // One frame that can't be loaded fails the whole animation, even though ok.png loads.
    WriteLoose(kIntrface + "hole.dafrm", Text("dafrm 1\nframe ok.png\nframe gone.png\n"));
    WriteLoose(kIntrface + "ok.png", Png(2, 2, kPlainTag));
    Bytes png = Png(8, 8, kPlainTag);
    // The PNG signature and the IHDR chunk take 33 bytes, so 40 leaves the image size readable but
    // cuts off the pixel data.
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
    // This file lies in the root of the game folder, four levels above anims, which is where the
    // three escaping names lead. Since it exists, the failure comes from the check of the name and
    // not from a missing file.
    WriteLoose("./outside.png", Png(2, 2, kPlainTag));
    WriteLoose(kIntrface + "anims/inside.png", Png(2, 2, kPlainTag));
    const char* escaping[] = {"../../../../outside.png", "..\\..\\..\\..\\outside.png",
                              "a/../../../../../outside.png"};
    for (const char* frame : escaping) {
        WriteLoose(kIntrface + "anims/out.dafrm",
                   Text(std::string("dafrm 1\nframe inside.png\nframe ") + frame + "\n"));
        EXPECT_EQ(SprMngr.LoadAnimation("anims/out.dafrm", PT_ART_INTRFACE), nullptr) << frame;
        // The line contains the frame name, so one logged in an earlier round can't satisfy this
        // check.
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
    // dot.png has 10 * 11 = 110 pixels. The first load takes them from 219 and leaves 109, one too
    // few for the second, and a refused load takes nothing from `left`.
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
    // Wider than baseTextureSize, so this sprite can't go on a page of that size and needs a new
    // one.
    const int wide = SprMngr.baseTextureSize + 10;
    const std::vector<uint32_t> pixels(static_cast<size_t>(wide) * 2, 0xFF102030);
    ASSERT_NE(SprMngr.LoadSpriteFromPixels(4, 4, pixels.data()), 0u);
    // artPixels counts whole pages: the second 4 x 4 sprite below goes on the first page and adds
    // nothing.
    const uint64_t inUse = SprMngr.artPixels;
    // The wide sprite costs (wide + 2) * (2 + 2) pixels, its size plus two in both directions, and
    // the budget is set one short of that.
    SprMngr.artPixelBudget = inUse + uint64_t(wide + 2) * 4 - 1;
    EXPECT_EQ(SprMngr.LoadSpriteFromPixels(wide, 2, pixels.data()), 0u);
    EXPECT_NE(SprMngr.LoadSpriteFromPixels(4, 4, pixels.data()), 0u);
    EXPECT_NE(LogText().find("SpriteManager::AddAtlasSprite - Image of <" + std::to_string(wide) +
                             "> x <2> pixels passes the budget of <" +
                             std::to_string(SprMngr.artPixelBudget) + "> pixels of all art, <" +
                             std::to_string(inUse) + "> in use.\n"),
              std::string::npos)
        << LogText();
    // One more pixel makes it fit exactly: reaching the budget is allowed, passing it is not.
    SprMngr.artPixelBudget++;
    EXPECT_NE(SprMngr.LoadSpriteFromPixels(wide, 2, pixels.data()), 0u);
    EXPECT_EQ(SprMngr.artPixels, SprMngr.artPixelBudget);
}

TEST_F(ArtTest, EggIsLoadedAtStartUpWhenTheGameHasOne)
{
    Open({800, 600, 100});
    EXPECT_EQ(SprMngr.sprEgg, nullptr);
    // The egg is looked up when the sprite manager starts, so it takes a Finish and another Open
    // for the new file to be seen.
    SprMngr.Finish();
    WriteLoose("data/art/misc/egg.png", Png(12, 8, kPlainTag));
    Open({800, 600, 100});
    ASSERT_NE(Frame0(SprMngr.sprEgg), nullptr);
    EXPECT_EQ(Frame0(SprMngr.sprEgg)->Width, 12);
}
