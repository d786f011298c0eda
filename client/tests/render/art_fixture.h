// Art files in a game folder of the test's own: loose files under data\ and ZIP data packs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "image_fixtures.h"
#include "render_fixture.h"
#include "work_folder.h"

class ArtTest : public RenderTest {
protected:
    void TearDown() override;

    // `name` is relative to the game folder, with '/'.
    static void WriteLoose(const std::string& name, const Bytes& bytes);
    // A pack data/<packName> holding the entries (names with '/'), registered with the engine.
    static void AddPack(const std::string& packName, const std::map<std::string, Bytes>& entries);
    // The log so far (the test's log file, opened by StartLog).
    static void StartLog();
    static std::string LogText();
    static int Count(const std::string& text, const std::string& what);

    ScopedWorkFolder folder;
};

// What the art tests write and read back: folders, tagged pictures, the first frame.
constexpr uint32_t kBlack = 0xFF000000;
inline const std::string kIntrface = "data/art/intrface/";
inline const std::string kCritters = "data/art/critters/";

// Tags in the blue channel tell which file a pixel came from.
constexpr uint8_t kPlainTag = 0x10;
constexpr uint8_t kScaledTag = 0x20;

// The pixel PlacePixels gives at (x, y).
inline uint32_t Place(int x, int y, uint8_t tag)
{
    return 0xFF000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8) | tag;
}

inline Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes Png(int w, int h, uint8_t tag)
{
    return EncodePng(w, h, PlacePixels(w, h, tag));
}

inline SpriteInfo* Frame0(const std::unique_ptr<AnyFrames>& anim)
{
    return anim ? SprMngr.GetSpriteInfo(anim->GetSprId(0)) : nullptr;
}
