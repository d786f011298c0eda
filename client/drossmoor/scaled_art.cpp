/*
 * Loads one image file as a one-frame animation, trying a larger variant first for interface art
 * when the UI scale has one. The file is decoded, charged to a pixel budget, colour-keyed and
 * handed to the atlas as one sprite. For scaled art the sprite's logical size is divided by the
 * factor, and the factor is kept by sprite id so that logical positions can later be turned into
 * texture positions.
 */
#include "drossmoor/scaled_art.h"

#include <cstring>

#include "drossmoor/options.h"
#include "engine/file_manager.h"
#include "engine/images/frame_set.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/sprite_manager.h"

namespace {

constexpr uint32_t kColorKey = 0xFF0000FF;

}  // namespace

int ScaledArtFactor()
{
    // 150, 250 and 350 have no whole-pixel art.
    return UiScale > 100 && UiScale % 100 == 0 ? UiScale / 100 : 0;
}

bool ScaledArtName(const std::string& name, int factor, std::string& scaled)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return false;
    // Measures the stem alone: a dot at index 4079 passes (4079 + 16 = 4095), one at 4080 does
    // not.
    if (dot + kScaledSuffixRoom >= kArtNameBuffer)
        return false;
    scaled = name.substr(0, dot) + "@" + std::to_string(factor) + "x." + name.substr(dot + 1);
    // A long extension can still pass the stem test, so the result is cut to leave room for the
    // terminating zero.
    if (scaled.size() >= kArtNameBuffer)
        scaled.resize(kArtNameBuffer - 1);
    return true;
}

void ApplyColorKey(uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (pixels[i] == kColorKey)
            pixels[i] = 0;
}

void ResetSpriteScale(std::vector<uint8_t>& scales, uint32_t id)
{
    // An id past the end already reads as 0, so the table need not grow here.
    if (id < scales.size())
        scales[id] = 0;
}

uint8_t SpriteScaleOf(const std::vector<uint8_t>& scales, uint32_t id)
{
    return id < scales.size() ? scales[id] : 0;
}

void ScaleSpritePixelPosition(const std::vector<uint8_t>& scales, uint32_t id, int& x, int& y)
{
    uint8_t scale = SpriteScaleOf(scales, id);
    // Factors 0 and 1 leave the position alone; at 2, (10, 5) becomes (20, 10).
    if (scale > 1) {
        x *= scale;
        y *= scale;
    }
}

std::unique_ptr<AnyFrames> SpriteManager::LoadSingleImage(const char* name, int pathType,
                                                          ImageDecoder decoder)
{
    // Gives this image a full animation budget of its own; the other overload lets a caller run
    // one budget through several images.
    uint64_t pixelsLeft = kMaxAnimationPixels;
    return LoadSingleImage(name, pathType, decoder, pixelsLeft);
}

std::unique_ptr<AnyFrames> SpriteManager::LoadSingleImage(const char* name, int pathType,
                                                          ImageDecoder decoder,
                                                          uint64_t& pixelsLeft)
{
    constexpr const char* kFunc = "SpriteManager::LoadSingleImage";
    if (!name || !decoder)
        return nullptr;
    const std::string fname(name, strnlen(name, kArtNameBuffer - 1));
    // One file buffer for the whole call; it frees its bytes on every way out.
    FileManager file;
    int scale = 1;
    std::string scaledName;
    const int factor = ScaledArtFactor();
    // The conditions run in order, so a file is tried only once its scaled name is built. If any
    // of them fails, scale stays 1 and the plain file is loaded below.
    if (pathType == PT_ART_INTRFACE && factor && ScaledArtName(fname, factor, scaledName) &&
        file.LoadFile(scaledName, PT_ART_INTRFACE))
        scale = factor;
    // A scaled file that loads but does not decode is not replaced by the plain one.
    if (scale == 1 && !file.LoadFile(fname, pathType))
        return nullptr;
    const std::string& loaded = scale > 1 ? scaledName : fname;

    uint32_t bytes = 0, w = 0, h = 0;
    ImagePixels pixels = decoder(file.GetBuf(), file.GetFsize(), bytes, w, h);
    file.Free();
    if (!pixels) {
        WriteLogF(kFunc, " - Can't decode file<%s>, reason<%s>.\n", loaded.c_str(),
                  ImageDecodeFailure());
        return nullptr;
    }
    // The decoders give at most kMaxImageSide per side, so the count fits in 32 bits.
    const size_t count = static_cast<size_t>(w) * h;
    // Tested before the subtraction, because the unsigned budget would wrap around to a huge
    // value.
    if (count > pixelsLeft) {
        WriteLogF(kFunc,
                  " - File<%s> of <%u> x <%u> pixels passes the budget of <%llu> pixels per "
                  "animation.\n",
                  loaded.c_str(), w, h, static_cast<unsigned long long>(kMaxAnimationPixels));
        return nullptr;
    }
    pixelsLeft -= count;
    ApplyColorKey(pixels.get(), count);

    // The decoded pixels go to the atlas as they are: an image record would be one more copy.
    auto info = std::make_unique<SpriteInfo>();
    // Taken before the record is moved away, so that its logical size can still be set below.
    SpriteInfo* si = info.get();
    uint32_t id = AddAtlasSprite(std::move(info), w, h, std::move(pixels));
    if (!id)
        return nullptr;
    if (scale > 1) {
        // Grows only for scaled sprites: id 9 needs 10 entries, and the new ones in between start
        // at 0.
        if (id >= spriteScales.size())
            spriteScales.resize(id + 1, 0);
        spriteScales[id] = static_cast<uint8_t>(scale);
        si->Width = static_cast<int>(w / scale);
        si->Height = static_cast<int>(h / scale);
    }
    std::unique_ptr<AnyFrames> anim = AnyFrames::Create(1, 100);
    if (!anim)
        return nullptr;
    anim->Ind[0] = id;
    return anim;
}
