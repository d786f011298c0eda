// ResMngr_GetAnim as a plug-in calls it: the resource manager's lookup with the caller's
// choice of filtering for the textures made during the call.
#include "art_fixture.h"
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/resource_manager.h"
#include "engine/script.h"
#include "plugin_fixture.h"
#include "plugins/davuzad.h"

namespace {

class PluginArt : public ArtTest {
protected:
    void SetUp() override
    {
        Open({320, 240, 100}, true);
        StartLog();
        Self = &client;
        ASSERT_TRUE(Script::Init());
        Script::SetScriptPathType(PT_CACHE);
        InstallPlugin("caller", "cache\\scripts.caller.dll");
        void* plugin = Script::LoadDynamicLibrary("caller");
        ASSERT_NE(plugin, nullptr) << LogText();
        getAnim = FindIn<ResMngr_GetAnim_t>(plugin, "Call_ResMngr_GetAnim");
        ASSERT_NE(getAnim, nullptr);
    }
    void TearDown() override
    {
        Script::Finish();
        Self = nullptr;
        ArtTest::TearDown();
    }
    static GLint MinFilter(const AnyFrames* anim)
    {
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_2D, SprMngr.GetSpriteInfo(anim->GetSprId(0))->Surface->Id);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    }

    DAClient client;
    ResMngr_GetAnim_t getAnim = nullptr;
};

TEST_F(PluginArt, NearestAppliesToTexturesMadeDuringTheCallAndIsRestored)
{
    // Larger than an atlas page, so each picture gets a texture made while it loads.
    SprMngr.baseTextureSize = 16;
    WriteLoose("data/art/items/box.png", EncodePng(20, 20, PlacePixels(20, 20, 1)));
    WriteLoose("data/art/items/crate.png", EncodePng(20, 20, PlacePixels(20, 20, 2)));
    const uint32_t box = ResMngr.HashName("art/items/box.png");
    EXPECT_EQ(ResMngr.HashName("ART\\Items\\box.png"), box);
    const uint32_t crate = ResMngr.HashName("art\\items\\crate.png");

    SprMngr.SurfFilterNearest = false;
    AnyFrames* nearest = getAnim(box, 0, RES_ITEMS, true);
    ASSERT_NE(nearest, nullptr) << LogText();
    EXPECT_FALSE(SprMngr.SurfFilterNearest);
    EXPECT_EQ(MinFilter(nearest), GL_NEAREST);

    SprMngr.SurfFilterNearest = true;
    AnyFrames* linear = getAnim(crate, 0, RES_ITEMS, false);
    ASSERT_NE(linear, nullptr);
    EXPECT_TRUE(SprMngr.SurfFilterNearest);
    EXPECT_EQ(MinFilter(linear), GL_LINEAR);

    // Cached: as first loaded, whatever the flag now.
    EXPECT_EQ(getAnim(box, 0, RES_ITEMS, false), nearest);
    EXPECT_EQ(MinFilter(nearest), GL_NEAREST);
}

// The hash of a real art file finds it, loose or in a pack, without the name ever being given.
TEST_F(PluginArt, HashOfARealArtFileFindsItLooseOrInAPack)
{
    WriteLoose("data/art/items/box.png", EncodePng(4, 4, PlacePixels(4, 4, 1)));
    AddPack("art.zip", {{"art/tiles/Floor.png", EncodePng(4, 4, PlacePixels(4, 4, 2))},
                        {"maps/outside.png", EncodePng(4, 4, PlacePixels(4, 4, 3))},
                        {"art/../escape.png", EncodePng(4, 4, PlacePixels(4, 4, 4))}});
    EXPECT_EQ(DavuzadNameHash("ART/Items/box.png"),
              ResourceManager::NameHash("art\\items\\box.png"));

    AnyFrames* box = getAnim(DavuzadNameHash("art\\items\\box.png"), 0, RES_ITEMS, false);
    ASSERT_NE(box, nullptr) << LogText();
    AnyFrames* floor = getAnim(DavuzadNameHash("art/tiles/floor.png"), 0, RES_ITEMS, false);
    ASSERT_NE(floor, nullptr) << LogText();
    EXPECT_NE(box->GetSprId(0), floor->GetSprId(0));
    // Only the art folder is indexed, and only names that stay inside it.
    EXPECT_EQ(getAnim(DavuzadNameHash("maps/outside.png"), 0, RES_ITEMS, false), nullptr);
    EXPECT_EQ(getAnim(DavuzadNameHash("escape.png"), 0, RES_ITEMS, false), nullptr);
    EXPECT_EQ(getAnim(DavuzadNameHash("art/../escape.png"), 0, RES_ITEMS, false), nullptr);
}

TEST_F(PluginArt, UnknownHashOrMissingFileGivesNone)
{
    EXPECT_EQ(getAnim(12345, 0, RES_ITEMS, false), nullptr);
    const uint32_t missing = ResMngr.HashName("art/items/missing.png");
    EXPECT_EQ(getAnim(missing, 0, RES_ITEMS, false), nullptr);
    EXPECT_FALSE(SprMngr.SurfFilterNearest);
}

}  // namespace
