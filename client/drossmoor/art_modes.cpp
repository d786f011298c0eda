/*
 * Decides which image file serves an art request, at two points of loading. Before the load,
 * SwapForClassicArt may rewrite the requested name to an FRM, relying on IsFileInPackNamed to tell
 * whether a remaster pack is the source. After an FRM is loaded, ShowFrmThroughScaledArt may point
 * its only frame at the sprite of a scaled PNG. Both give up, leaving the request or animation as
 * it was, when the stem is too long for the art name buffer.
 */
#include "drossmoor/art_modes.h"

#include <memory>

#include "drossmoor/options.h"
#include "drossmoor/scaled_art.h"
#include "engine/file_manager.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/text.h"

namespace {

constexpr const char* kRemasterPackWord = "remaster_static";
constexpr unsigned kLoggedSwaps = 30;
// Room the engine keeps after a stem for ".frm".
constexpr size_t kFrmSuffixRoom = 5;

bool modeLogged = false;
// Counts swaps for the whole run; it goes on counting after the log lines stop at 30.
unsigned classicSwaps = 0;

// Cuts at the last dot only: "a.b.png" gives "a.b", and a name without a dot comes back whole.
std::string StemOf(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

void LogGraphicsModeOnce()
{
    if (modeLogged)
        return;
    modeLogged = true;
    WriteLog("Graphics: %s.\n", DrossmoorGraphics ? "Drossmoor (remastered art)"
                                                  : "Classic (remastered art loads as FRM)");
}

ClassicArt SwapForClassicArt(std::string& name, std::string& ext, int pathType)
{
    // The cheap tests come first, so the pack lookup runs only for PNG and dafrm requests in
    // classic mode.
    if (DrossmoorGraphics || !(EqualsNoCase(ext, "dafrm") || EqualsNoCase(ext, "png")) ||
        !FileManager::IsFileInPackNamed(name.c_str(), pathType, kRemasterPackWord))
        return ClassicArt::Keep;
    const std::string stem = StemOf(name);
    if (stem.size() + kFrmSuffixRoom >= kArtNameBuffer)
        return ClassicArt::Keep;
    const std::string frm = stem + ".frm";
    if (!FileManager::FileExists(frm, pathType))
        return pathType == PT_ART_CRITTERS ? ClassicArt::Nothing : ClassicArt::Keep;
    if (++classicSwaps <= kLoggedSwaps)
        WriteLog("Classic graphics: <%s> loads as <%s>.\n", name.c_str(), frm.c_str());
    // Both strings are changed only here, after every test has passed, so Keep and Nothing leave
    // the caller's request intact.
    name = frm;
    ext = "frm";
    return ClassicArt::Swapped;
}

void ShowFrmThroughScaledArt(SpriteManager& sprites, AnyFrames& anim, const std::string& name,
                             const std::string& ext, int pathType)
{
    const int factor = ScaledArtFactor();
    // The extension test is a prefix match, so "FRM" and "fr0" both pass. A factor of 0 means
    // there is no scaled art to look for.
    if (anim.CntFrm > 1 || LowerAscii(ext).rfind("fr", 0) != 0 || pathType != PT_ART_INTRFACE ||
        !factor)
        return;
    const std::string stem = StemOf(name);
    if (stem.size() + kScaledSuffixRoom >= kArtNameBuffer)
        return;
    FileManager probe;
    if (!probe.LoadFile(stem + "@" + std::to_string(factor) + "x.png", PT_ART_INTRFACE))
        return;
    std::unique_ptr<AnyFrames> png =
        sprites.LoadSingleImage((stem + ".png").c_str(), PT_ART_INTRFACE, DecodePng);
    if (!png)
        return;
    const uint32_t id = png->GetSprId(0);
    SpriteInfo* scaled = sprites.GetSpriteInfo(id);
    SpriteInfo* frm = sprites.GetSpriteInfo(anim.GetSprId(0));
    // A scale of 1 or less means the PNG was not loaded in scaled form, so the FRM's own sprite
    // stays.
    if (!scaled || !frm || SpriteScaleOf(sprites.spriteScales, id) <= 1)
        return;
    // The FRM's offsets and effect carry over so that the replacement is drawn where and how the
    // original would be.
    scaled->OffsX = frm->OffsX;
    scaled->OffsY = frm->OffsY;
    scaled->DrawEffect = frm->DrawEffect;
    anim.Ind[0] = id;
    // The temporary animation goes; its sprite lives on in the FRM animation.
}

bool FileManager::IsFileInPackNamed(const char* name, int pathType, const char* word)
{
    if (!name || !*name || !word || pathType < 0 || pathType >= PATH_TYPE_COUNT)
        return false;
    const std::string relative = NormalizePath(std::string(GetPathTypeFolder(pathType)) + name);
    const std::string full = NormalizePath(GetDataPath(pathType) + relative);
    // A loose file on disk takes precedence over packs, so no pack is serving the name.
    if (IsLooseFile(full))
        return false;
    const std::string* pack = FirstPackHolding(LowerAscii(relative));
    if (!pack)
        return false;
    // Only the file name is searched: for "remaster_static/other.zip" the word in the folder does
    // not count.
    size_t slash = pack->find_last_of("\\/");
    std::string packName = slash == std::string::npos ? *pack : pack->substr(slash + 1);
    return LowerAscii(packName).find(LowerAscii(word)) != std::string::npos;
}
