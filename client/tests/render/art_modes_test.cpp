// The art modes: classic graphics load packed remastered art as FRM, the remastered mode never
// does, and the mode line is logged by the first load of a run.
#include "art_fixture.h"

#include "drossmoor/options.h"
#include "engine/file_manager.h"
#include "engine/paths.h"

// The mode line belongs to the first load of the run that gets past the extension check.
TEST_F(ArtTest, FirstLoadLogsTheClassicModeOnce)
{
    Open({800, 600, 100});
    StartLog();
    WriteLoose(kIntrface + "a.png", Png(4, 3, kPlainTag));
    // A name without an extension fails before the mode line is logged, so it does not use up the
    // one line of the run.
    EXPECT_EQ(SprMngr.LoadAnimation("a", PT_ART_INTRFACE), nullptr);
    EXPECT_EQ(Count(LogText(), "Graphics: "), 0);
    EXPECT_TRUE(SprMngr.LoadAnimation("a.png", PT_ART_INTRFACE));
    EXPECT_TRUE(SprMngr.LoadAnimation("a.png", PT_ART_INTRFACE));
    EXPECT_EQ(Count(LogText(), "Graphics: Classic (remastered art loads as FRM).\n"), 1);
    // The bare prefix also rules out a line for another mode.
    EXPECT_EQ(Count(LogText(), "Graphics: "), 1);
}

// The packed PNGs are 4 wide and the loose FRMs 3, so the width tells which one was loaded. With
// 35 swaps the test goes past the limit of 30: b0 to b29 are logged, while b30 to b34 still load
// as FRM but without a line.
TEST_F(ArtTest, ClassicModeLogsTheFirst30Swaps)
{
    Open({800, 600, 100});
    StartLog();
    std::map<std::string, Bytes> pack;
    for (int i = 0; i < 35; i++) {
        pack["art/intrface/b" + std::to_string(i) + ".png"] = Png(4, 4, kScaledTag);
        WriteLoose(kIntrface + "b" + std::to_string(i) + ".frm", MakeFrm(10, {{3, 1, 0, 0, 1}}));
    }
    // The pack name is matched without regard to case, and text may stand on both sides of
    // `remaster_static`.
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
    // loose.png is both loose and in the remastered pack. The loose file hides the packed one, so
    // there is no swap even though loose.frm exists.
    WriteLoose(kIntrface + "loose.png", Png(4, 4, kPlainTag));
    // These stems have an FRM to swap to, so a row that still gives 4 shows that no swap was made,
    // not that the FRM was absent. nofrm gets none, which leads to the fallback rows.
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
        // No animation counts as width 0, so a placeholder, which is 1 wide, would fail the rows
        // that expect none.
        EXPECT_EQ(si ? si->Width : 0, c.width) << c.name << " of type " << c.pathType;
    }
}

TEST_F(ArtTest, PackTestLooksAtTheFirstPackThatHoldsTheFile)
{
    // base.zip is registered first and holds first.png too, so the lookup ends there and the later
    // remastered pack does not count. A single byte of content is enough, as nothing here is
    // decoded.
    AddPack("base.zip", {{"art/intrface/first.png", {1}}});
    AddPack("Remaster_Static_1.zip", {{"art/intrface/first.png", {1}},
                                      {"art/intrface/second.png", {1}},
                                      {"art/intrface/Mixed.PNG", {1}},
                                      {"art/intrface/loose.png", {1}}});
    // A loose file comes before the packs, so loose.png counts as being in no pack.
    WriteLoose(kIntrface + "loose.png", {1});
    struct Case {
        const char* name;
        int pathType;
        const char* word;
        bool inPack;
    };
    // Pack word and file name match without regard to case, and `./sub/../second.png` is resolved
    // to `second.png`. The path type is part of the lookup: the pack holds second.png under
    // intrface but not under critters.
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
    // Null for either string answers false.
    EXPECT_FALSE(FileManager::IsFileInPackNamed(nullptr, PT_ART_INTRFACE, "x"));
    EXPECT_FALSE(FileManager::IsFileInPackNamed("second.png", PT_ART_INTRFACE, nullptr));
    // FileExists accepts packed and loose files alike, so the false answer for loose.png above is
    // about where it lies, not about whether it is there.
    EXPECT_TRUE(FileManager::FileExists("second.png", PT_ART_INTRFACE));
    EXPECT_TRUE(FileManager::FileExists("loose.png", PT_ART_INTRFACE));
    EXPECT_FALSE(FileManager::FileExists("absent.png", PT_ART_INTRFACE));
}

// A run of its own: the mode line is the first load's.
class RemasteredArt : public ArtTest {
protected:
    // DrossmoorGraphics is a global that outlives the fixture, so leaving it set would carry the
    // remastered mode into later tests of the same process.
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
    // Classic mode would take this FRM, as it does for packed.png above; width 4 below shows that
    // the PNG was kept.
    WriteLoose(kCritters + "hero.frm", MakeFrm(10, {{3, 1, 0, 0, 1}}));
    auto anim = SprMngr.LoadAnimation("hero.png", PT_ART_CRITTERS);
    ASSERT_NE(Frame0(anim), nullptr);
    EXPECT_EQ(Frame0(anim)->Width, 4);
    EXPECT_EQ(Count(LogText(), "Graphics: Drossmoor (remastered art).\n"), 1);
    EXPECT_EQ(Count(LogText(), "Classic graphics: "), 0);
}
