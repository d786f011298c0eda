// The sprite manager's animation loading: the dispatch by extension to the format loaders, the
// FRM and dafrm loaders, the placeholder animation and the start-up sprite. The art modes and
// the scaled art are the product's (drossmoor/art_modes.h, drossmoor/scaled_art.h).
#include "engine/render/sprite_manager.h"

#include <cstring>

#include "drossmoor/art_modes.h"
#include "drossmoor/scaled_art.h"
#include "engine/file_manager.h"
#include "engine/images/dafrm_reader.h"
#include "engine/images/frm_reader.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/text.h"

namespace {

constexpr const char* kLoadAnimation = "SpriteManager::LoadAnimation";

enum class Format { Png, Tga, Frm, Rix, Dafrm, Art, Spr, Zar, Til, Mos, Bam, Model, None };

// Extensions are written in lower case here, because FormatOf lowers the name's extension before
// it compares.
struct FormatEntry {
    const char* extension;  // "fr" matches every extension that begins with it
    Format format;
};

// First match wins.
const FormatEntry kFormats[] = {
    {"png", Format::Png},   {"tga", Format::Tga},     {"fr", Format::Frm},
    {"rix", Format::Rix},   {"dafrm", Format::Dafrm}, {"art", Format::Art},
    {"spr", Format::Spr},   {"zar", Format::Zar},     {"til", Format::Til},
    {"mos", Format::Mos},   {"bam", Format::Bam},     {"fo3d", Format::Model},
    {"fbx", Format::Model}, {"x", Format::Model},     {"3ds", Format::Model},
    {"obj", Format::Model}, {"dae", Format::Model},   {"b3d", Format::Model},
};

// Ignores case: "FRM", "fr0" and "fr5" all give Frm. "dafrm" does not begin with "fr", so it
// passes that entry and reaches its own.
Format FormatOf(const std::string& ext)
{
    const std::string lower = LowerAscii(ext);
    for (const FormatEntry& entry : kFormats) {
        // rfind with start position 0 can match only at the very beginning, which makes it a
        // prefix test.
        if (entry.format == Format::Frm ? lower.rfind(entry.extension, 0) == 0
                                        : lower == entry.extension)
            return entry.format;
    }
    return Format::None;
}

// The text after the last dot; empty when there is no dot or it ends the name.
std::string ExtensionOf(const std::string& name)
{
    // When the dot is the last character, dot + 1 equals the length, for which substr returns an
    // empty string instead of throwing.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Keeps the closing slash so that a file name can be appended directly: "art/items/gun.dafrm"
// gives "art/items/", and a bare name gives an empty string.
std::string FolderOf(const std::string& name)
{
    size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

// The frame borrows the id of the shared placeholder sprite, which LoadEgg sets. Freeing the
// sprite of this frame would therefore empty the placeholder for every other user of it.
std::unique_ptr<AnyFrames> SpriteManager::CreatePlaceholderAnimation()
{
    std::unique_ptr<AnyFrames> anim = AnyFrames::Create(1, 100);
    if (anim)
        anim->Ind[0] = placeholderSprite;
    return anim;
}

// The low byte of flags is the direction and the higher bits are options. Most failures return the
// placeholder when kAnimPlaceholder is set and null otherwise, so a caller that sets it can still
// get null and has to test for it.
std::unique_ptr<AnyFrames> SpriteManager::LoadAnimation(const char* name, int pathType,
                                                        uint32_t flags)
{
    auto fallback = [&]() -> std::unique_ptr<AnyFrames> {
        return (flags & kAnimPlaceholder) ? CreatePlaceholderAnimation() : nullptr;
    };
    if (!isInit || !name || !*name)
        return fallback();
    // Keeps at most kArtNameBuffer - 1 characters. A longer name can lose its extension this way
    // and is then turned away below.
    std::string fname(name, strnlen(name, kArtNameBuffer - 1));
    std::string ext = ExtensionOf(fname);
    if (ext.empty()) {
        WriteLogF(kLoadAnimation, " - Extension not found, file<%s>.\n", fname.c_str());
        return fallback();
    }
    LogGraphicsModeOnce();
    // Nothing ends the load with null even when kAnimPlaceholder is set. The call stands before
    // the switch, so the format is chosen from the name and extension as they are after it.
    if (SwapForClassicArt(fname, ext, pathType) == ClassicArt::Nothing)
        return nullptr;

    const int dir = static_cast<int>(flags & 0xFF);
    std::unique_ptr<AnyFrames> anim;
    switch (FormatOf(ext)) {
    case Format::Png: anim = LoadSingleImage(fname.c_str(), pathType, DecodePng); break;
    case Format::Tga: anim = LoadSingleImage(fname.c_str(), pathType, DecodeTga); break;
    case Format::Frm:
        anim = LoadAnimationFrm(fname, pathType, dir, (flags & kAnimPalettePixels) != 0);
        break;
    case Format::Dafrm: anim = LoadAnimationDafrm(fname, pathType, dir); break;
    case Format::Rix:
    case Format::Art:
    case Format::Spr:
    case Format::Zar:
    case Format::Til:
    case Format::Mos:
    case Format::Bam:
    case Format::Model:
        // Formats of the engine that this stand-in does not read.
        WriteLogF(kLoadAnimation, " - The stand-in engine reads no <%s> files, file<%s>.\n",
                  ext.c_str(), fname.c_str());
        // anim is still null, so the test after the switch sends these formats to the fallback.
        break;
    case Format::None:
        WriteLogF(kLoadAnimation, " - Unsupported image file format<%s>, file<%s>.\n", ext.c_str(),
                  fname.c_str());
        return fallback();
    }
    // Only an animation that was really loaded goes on to the scaled art; a placeholder leaves
    // here.
    if (!anim)
        return fallback();
    ShowFrmThroughScaledArt(*this, *anim, fname, ext, pathType);
    return anim;
}

// Gives all frames or none: each frame becomes a sprite of its own, and if one is refused, those
// already made are freed before null is returned.
std::unique_ptr<AnyFrames> SpriteManager::LoadAnimationFrm(const std::string& name, int pathType,
                                                           int dir, bool palettePixels)
{
    // The stand-in's palette has no cycling colours, so there are no animated pixels to make.
    (void)palettePixels;
    constexpr const char* kFunc = "SpriteManager::LoadAnimationFrm";
    FileManager file;
    if (!file.LoadFile(name, pathType))
        return nullptr;
    FrmImage image;
    std::string error;
    if (!ReadFrm(file.GetBuf(), file.GetFsize(), dir, image, error)) {
        WriteLogF(kFunc, " - Can't read file<%s>, reason<%s>.\n", name.c_str(), error.c_str());
        return nullptr;
    }
    const uint32_t count = static_cast<uint32_t>(image.frames.size());
    // A rate of 0 counts as 10, which also keeps the division below from dividing by zero. Eight
    // frames at 10 per second give 8 * 1000 / 10 = 800 for the whole animation.
    const uint32_t fps = image.fps ? image.fps : 10;
    std::unique_ptr<AnyFrames> anim = AnyFrames::Create(count, count * 1000 / fps);
    if (!anim)
        return nullptr;
    for (uint32_t i = 0; i < count; i++) {
        const FrmFrame& frame = image.frames[i];
        const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
        const uint32_t id = LoadSpriteFromPixels(w, h, frame.pixels.data());
        // Id 0 means that the sprite was refused. Frames 0 to i - 1 already hold slots in the
        // sprite table, and dropping anim alone is not relied on to empty them.
        if (!id) {
            for (uint32_t j = 0; j < i; j++)
                FreeSprite(anim->Ind[j]);
            WriteLogF(kFunc, " - Can't register frame<%u> of file<%s>.\n", i, name.c_str());
            return nullptr;
        }
        // The frame's anchor is its bottom centre.
        SpriteInfo* si = GetSpriteInfo(id);
        // DrawSprite adds these offsets to the point it is given to find the top left corner. A 40
        // x 60 frame with no shift gets -20 and -60, so drawn at (100, 100) it covers x 80 to 120
        // and y 40 to 100.
        si->OffsX = image.shiftX - w / 2;
        si->OffsY = image.shiftY - h;
        anim->Ind[i] = id;
        anim->NextX[i] = frame.nextX;
        anim->NextY[i] = frame.nextY;
    }
    return anim;
}

// The file is a text description that names one image per frame, looked up beside it in the same
// folder. Each image is loaded as an animation of one frame, and its sprite is then taken over
// into the result.
std::unique_ptr<AnyFrames> SpriteManager::LoadAnimationDafrm(const std::string& name, int pathType,
                                                             int dir)
{
    constexpr const char* kFunc = "SpriteManager::LoadAnimationDafrm";
    FileManager file;
    if (!file.LoadFile(name, pathType))
        return nullptr;
    DafrmDescription description;
    std::string error;
    // The view passed to ReadDafrm borrows these bytes, so file has to stay alive while they are
    // read.
    const auto& bytes = file.GetData();
    if (!ReadDafrm(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   description, error)) {
        WriteLogF(kFunc, " - Can't read file<%s>, reason<%s>.\n", name.c_str(), error.c_str());
        return nullptr;
    }
    // All names are checked before the first image is loaded, so a refusal has no sprites to free.
    const std::vector<DafrmFrame>& frames = description.FramesOf(dir);
    // Frame names come from the game folder's files: checked as map art names are, so a frame
    // never reaches outside the game folder.
    for (const DafrmFrame& frame : frames)
        if (!IsPlainRelativeName(frame.image)) {
            WriteLogF(kFunc, " - Frame<%s> of file<%s> is not a plain relative name.\n",
                      frame.image.c_str(), name.c_str());
            return nullptr;
        }
    const uint32_t count = static_cast<uint32_t>(frames.size());
    // A stated duration covers the whole animation; without one each frame counts 100, so five
    // frames give 500.
    const uint32_t ticks = description.durationMs ? description.durationMs : count * 100;
    std::unique_ptr<AnyFrames> anim = AnyFrames::Create(count, ticks);
    if (!anim)
        return nullptr;
    const std::string folder = FolderOf(name);
    // Declared outside the loop so that every frame's load is handed the same variable instead of
    // a fresh limit.
    uint64_t pixelsLeft = kMaxAnimationPixels;
    for (uint32_t i = 0; i < count; i++) {
        const std::string image = folder + frames[i].image;
        const std::string ext = LowerAscii(ExtensionOf(image));
        // Frames can be only PNG or TGA. Any other extension leaves the decoder null and is
        // handled below like an image that failed to load.
        ImageDecoder decoder = ext == "png" ? DecodePng : ext == "tga" ? DecodeTga : nullptr;
        std::unique_ptr<AnyFrames> one =
            decoder ? LoadSingleImage(image.c_str(), pathType, decoder, pixelsLeft) : nullptr;
        if (!one) {
            for (uint32_t j = 0; j < i; j++)
                FreeSprite(anim->Ind[j]);
            WriteLogF(kFunc, " - Can't load frame<%s> of file<%s>.\n", image.c_str(), name.c_str());
            return nullptr;
        }
        // Only the id moves over. The wrapper ends with this turn of the loop, while the sprite
        // stays in the manager's table.
        anim->Ind[i] = one->Ind[0];
        anim->NextX[i] = frames[i].nextX;
        anim->NextY[i] = frames[i].nextY;
        SpriteInfo* si = GetSpriteInfo(anim->Ind[i]);
        // The description's offsets are used as they stand for every frame, without regard to the
        // frame's size, unlike those of an FRM.
        si->OffsX = description.offsetX;
        si->OffsY = description.offsetY;
    }
    return anim;
}

// The manager has to be initialised by now, since PlaceSprite refuses everything before that and
// the placeholder id would be 0.
void SpriteManager::LoadEgg()
{
    // A pixel of 0 has no alpha, so the placeholder is invisible and never counts as opaque in a
    // pixel test.
    const uint32_t clear = 0;
    placeholderSprite = LoadSpriteFromPixels(1, 1, &clear);
    // A game without the egg draws the player without it; a broken egg is logged by the loader.
    sprEgg = LoadSingleImage("egg.png", PT_ART_MISC, DecodePng);
}
