// Sprite ids and the texture atlas: images are packed onto pages of `BaseTexture` pixels square,
// shelf by shelf; an image larger than a page gets a texture of its own.
#include "engine/render/sprite_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drossmoor/scaled_art.h"
#include "engine/game_options.h"
#include "engine/log.h"

namespace {

// One pixel of border around each image, copied from its edge, so linear filtering at a
// sprite's edge never reaches into its neighbour on the page.
constexpr int kBorder = 1;

// (x, y) is where the image itself starts, so the border is written outside it: a 2 x 2 image
// fills a 4 x 4 block from (x - 1, y - 1). The caller must leave that room on all sides, as
// nothing is checked here.
void CopyWithBorder(std::vector<uint32_t>& page, int pageWidth, int x, int y, int w, int h,
                    const uint32_t* pixels)
{
    for (int row = -kBorder; row < h + kBorder; row++) {
        // Clamps to the nearest image row: -1 reads row 0 and h reads row h - 1. The columns work
        // alike, so each corner of the border repeats the corner pixel.
        int sy = row < 0 ? 0 : (row >= h ? h - 1 : row);
        for (int col = -kBorder; col < w + kBorder; col++) {
            int sx = col < 0 ? 0 : (col >= w ? w - 1 : col);
            page[static_cast<size_t>(y + row) * pageWidth + (x + col)] = pixels[sy * w + sx];
        }
    }
}

}  // namespace

// Acts on the texture bound at the moment. The minifying filter has to be set because GL's default
// expects mipmaps, and a texture with only its base level would then count as incomplete.
void SetTextureSampling(GLint filter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

Texture::~Texture()
{
    if (Id)
        glDeleteTextures(1, &Id);
}

namespace {

// Starts fully transparent, so the unused parts of a page hold clear pixels. The copy in memory is
// kept after the upload because GetSpritePixel reads from it.
std::unique_ptr<Texture> NewTexturePixels(int w, int h)
{
    auto tex = std::make_unique<Texture>();
    tex->Width = w;
    tex->Height = h;
    tex->Pixels.assign(static_cast<size_t>(w) * h, 0);
    return tex;
}

// The engine picks the filter once, at creation, after "SpritesFiltering" unless the caller
// asked for nearest.
void UploadTexture(Texture& tex, bool nearest)
{
    GLint filter = GameOpt.SpritesFiltering && !nearest ? GL_LINEAR : GL_NEAREST;
    glGenTextures(1, &tex.Id);
    glBindTexture(GL_TEXTURE_2D, tex.Id);
    SetTextureSampling(filter);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.Width, tex.Height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 tex.Pixels.data());
}

}  // namespace

std::unique_ptr<Texture> SpriteManager::CreateAtlasTexture(int w, int h)
{
    std::unique_ptr<Texture> tex = NewTexturePixels(w, h);
    UploadTexture(*tex, SurfFilterNearest);
    return tex;
}

// The image is a header of three 32-bit words, with the width in word 1 and the height in word 2,
// followed by the pixels. A 2 x 2 image thus needs 12 + 16 = 28 bytes; with 27, (27 - 12) / 4 is
// 3, less than 4, and it is refused.
uint32_t SpriteManager::AddAtlasSprite(std::unique_ptr<SpriteInfo> si, const uint32_t* image,
                                       uint32_t bytes)
{
    // The size comes from a file: checked as read, before any arithmetic can wrap.
    if (!image || bytes < 12 || (bytes - 12) / 4 < static_cast<uint64_t>(image[1]) * image[2])
        return 0;
    return PlaceSprite(std::move(si), image[1], image[2], image + 3, nullptr);
}

// Hands over the buffer itself, so PlaceSprite can release it early when the image gets a texture
// of its own.
uint32_t SpriteManager::AddAtlasSprite(std::unique_ptr<SpriteInfo> si, uint32_t w, uint32_t h,
                                       ImagePixels pixels)
{
    const uint32_t* at = pixels.get();
    return PlaceSprite(std::move(si), w, h, at, &pixels);
}

// Returns the new sprite id, or 0 when the image is refused. A null owned means that the caller
// keeps its pixels; otherwise they may be gone before the return.
uint32_t SpriteManager::PlaceSprite(std::unique_ptr<SpriteInfo> si, uint32_t width, uint32_t height,
                                    const uint32_t* pixels, ImagePixels* owned)
{
    if (!isInit || !si || !pixels || width == 0 || height == 0 || width > kMaxImageSide ||
        height > kMaxImageSide)
        return 0;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);

    int needW = w + 2 * kBorder;
    int needH = h + 2 * kBorder;
    Texture* tex = nullptr;
    int x = kBorder, y = kBorder;
    // The border counts towards the fit: on a page of 1024, an image 1022 wide still fits, while
    // one of 1023 gets its own texture.
    const bool ownTexture = needW > baseTextureSize || needH > baseTextureSize;
    if (ownTexture && !TakeArtPixels(uint64_t(needW) * needH, w, h))
        return 0;
    if (ownTexture) {
        // A texture of its own holds the only other copy of a large image at once: the
        // caller's goes before GL makes its own.
        std::unique_ptr<Texture> own = NewTexturePixels(needW, needH);
        CopyWithBorder(own->Pixels, own->Width, x, y, w, h, pixels);
        // After this reset, pixels points to freed memory for an owned image, so nothing further
        // down may read it.
        if (owned)
            owned->reset();
        UploadTexture(*own, SurfFilterNearest);
        tex = own.get();
        ownTextures.push_back(std::move(own));
    } else {
        // The image does not fit in the rest of this shelf, so a new one starts below the tallest
        // image of the old. On a page of 1024 with atlasX at 1000, a block 30 wide moves down.
        if (!atlasPages.empty() && atlasX + needW > baseTextureSize) {
            atlasX = 0;
            atlasY += atlasRowH;
            atlasRowH = 0;
        }
        // Only the last page takes new images; space left on earlier pages is not revisited. The
        // budget is charged for the whole page when it is made, so the images placed on it later
        // cost nothing more.
        if (atlasPages.empty() || atlasY + needH > baseTextureSize) {
            if (!TakeArtPixels(uint64_t(baseTextureSize) * baseTextureSize, w, h))
                return 0;
            atlasPages.push_back(CreateAtlasTexture(baseTextureSize, baseTextureSize));
            atlasX = atlasY = atlasRowH = 0;
        }
        tex = atlasPages.back().get();
        x = atlasX + kBorder;
        y = atlasY + kBorder;
        atlasX += needW;
        if (needH > atlasRowH)
            atlasRowH = needH;
        CopyWithBorder(tex->Pixels, tex->Width, x, y, w, h, pixels);
        glBindTexture(GL_TEXTURE_2D, tex->Id);
        // The block is a window into the full page, so GL has to be told the real row length to
        // step from row to row. It is put back to 0 afterwards because the setting is global and
        // would skew later uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, tex->Width);
        glTexSubImage2D(
            GL_TEXTURE_2D, 0, x - kBorder, y - kBorder, needW, needH, GL_BGRA, GL_UNSIGNED_BYTE,
            tex->Pixels.data() + static_cast<size_t>(y - kBorder) * tex->Width + (x - kBorder));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    si->Surface = tex;
    // The rectangle leaves the border out: an image 62 wide, placed first on a page of 1024, runs
    // from 1/1024 to 63/1024.
    si->SprRect[0] = static_cast<float>(x) / tex->Width;
    si->SprRect[1] = static_cast<float>(y) / tex->Height;
    si->SprRect[2] = static_cast<float>(x + w) / tex->Width;
    si->SprRect[3] = static_cast<float>(y + h) / tex->Height;
    si->Width = w;
    si->Height = h;

    return TakeSpriteSlot(std::move(si));
}

// Counts texture space, not living sprites: FreeSprite empties a slot but does not lower this sum.
bool SpriteManager::TakeArtPixels(uint64_t pixels, int w, int h)
{
    if (artPixels + pixels > artPixelBudget) {
        WriteLogF("SpriteManager::AddAtlasSprite",
                  " - Image of <%d> x <%d> pixels passes the budget of <%llu> pixels of all art, "
                  "<%llu> in use.\n",
                  w, h, static_cast<unsigned long long>(artPixelBudget),
                  static_cast<unsigned long long>(artPixels));
        return false;
    }
    artPixels += pixels;
    return true;
}

// Slot 0 stays empty for good, which is what lets 0 mean "no sprite" throughout. With ids 1 to 3
// given out and 2 freed, the next sprite gets 2.
uint32_t SpriteManager::TakeSpriteSlot(std::unique_ptr<SpriteInfo> si)
{
    // Ids are reused: the first empty slot from 1 on.
    if (sprites.empty())
        sprites.resize(1);
    uint32_t id = 0;
    for (uint32_t i = 1; i < sprites.size(); i++) {
        if (!sprites[i]) {
            id = i;
            break;
        }
    }
    if (!id) {
        id = static_cast<uint32_t>(sprites.size());
        sprites.emplace_back();
    }
    sprites[id] = std::move(si);
    // Every 2D image and 3D model sprite comes through here.
    ResetSpriteScale(spriteScales, id);
    return id;
}

// The id can be given to a new sprite at once, so any copy of it kept elsewhere may then name a
// different image. Pointers from GetSpriteInfo die here.
void SpriteManager::FreeSprite(uint32_t id)
{
    if (id && id < sprites.size())
        sprites[id].reset();
}

// Reads the copy in memory, not the one in GL. The position counts from the sprite's top left
// corner, and 0 stands for both a clear black pixel and no pixel at all.
uint32_t SpriteManager::GetSpritePixel(uint32_t id, int x, int y, bool withZoom)
{
    SpriteInfo* si = GetSpriteInfo(id);
    if (x < 0 || y < 0 || !si || !si->Surface || si->Anim3d)
        return 0;
    if (withZoom) {
        const float zoom = GameOpt.SpritesZoom;
        // The position comes in zoomed units: with a zoom of 2 and a width of 40, x may go up to
        // 20, which becomes 40 in the image.
        if (x > si->Width / zoom || y > si->Height / zoom)
            return 0;
        x = static_cast<int>(x * zoom);
        y = static_cast<int>(y * zoom);
    } else if (x > si->Width || y > si->Height) {
        return 0;
    }
    ScaleSpritePixelPosition(spriteScales, id, x, y);
    const Texture* tex = si->Surface;
    // Rounds because the stored fraction times the size can land just under the whole number, and
    // cutting it off would read the neighbouring texel.
    const long tx = std::lround(si->SprRect[0] * tex->Width) + x;
    const long ty = std::lround(si->SprRect[1] * tex->Height) + y;
    // The edge tests above let x reach the width; the page's border keeps that inside.
    if (tx >= tex->Width || ty >= tex->Height || tex->Pixels.empty())
        return 0;
    return tex->Pixels[static_cast<size_t>(ty) * tex->Width + tx];
}

bool SpriteManager::IsSpritePixelOpaque(uint32_t id, int x, int y, bool withZoom)
{
    // Tests for any alpha in the top byte: 0x01000000 passes and 0x00FFFFFF does not.
    return GetSpritePixel(id, x, y, withZoom) > 0xFFFFFF;
}

uint32_t SpriteManager::LoadSpriteFromPixels(int w, int h, const uint32_t* pixels)
{
    // Tested while still signed; after the cast, -1 would be a huge width. The caller keeps its
    // buffer, which must hold w * h pixels.
    if (w <= 0 || h <= 0)
        return 0;
    return PlaceSprite(std::make_unique<SpriteInfo>(), static_cast<uint32_t>(w),
                       static_cast<uint32_t>(h), pixels, nullptr);
}

// Null for id 0, a freed id or one past the end. The pointer survives growth of the table, since
// the table holds pointers and not the sprites themselves.
SpriteInfo* SpriteManager::GetSpriteInfo(uint32_t id)
{
    return id < sprites.size() ? sprites[id].get() : nullptr;
}

bool SpriteManager::DrawSprite(uint32_t id, int x, int y, uint32_t color)
{
    SpriteInfo* si = GetSpriteInfo(id);
    if (!si || !si->Surface)
        return false;
    float x0 = static_cast<float>(x + si->OffsX);
    float y0 = static_cast<float>(y + si->OffsY);
    QueueQuad(si->Surface, si->DrawEffect ? si->DrawEffect : effectGeneric, x0, y0, x0 + si->Width,
              y0 + si->Height, si->SprRect[0], si->SprRect[1], si->SprRect[2], si->SprRect[3],
              color);
    return true;
}

// Here (x, y) is the top left of the box to fill, and the sprite's own offsets are not applied,
// unlike in DrawSprite.
bool SpriteManager::DrawSpriteSize(uint32_t id, int x, int y, int w, int h, bool zoomUp,
                                   bool center, uint32_t color)
{
    SpriteInfo* si = GetSpriteInfo(id);
    if (!si || !si->Surface || si->Width <= 0 || si->Height <= 0)
        return false;
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    float wf = static_cast<float>(si->Width), hf = static_cast<float>(si->Height);
    // The smaller ratio makes both sides fit. A 40 x 80 sprite in a 100 x 100 box has 2.5 and
    // 1.25, so it is drawn at 50 x 100 with zoomUp and at 40 x 80 without; centring the first
    // moves it right by 25.
    float k = std::min(w / wf, h / hf);
    // Keeps the aspect; only enlarges when asked to.
    if (k > 1.0f && !zoomUp)
        k = 1.0f;
    wf *= k;
    hf *= k;
    if (center) {
        fx += (w - wf) / 2.0f;
        fy += (h - hf) / 2.0f;
    }
    QueueQuad(si->Surface, si->DrawEffect ? si->DrawEffect : effectGeneric, fx, fy, fx + wf,
              fy + hf, si->SprRect[0], si->SprRect[1], si->SprRect[2], si->SprRect[3], color);
    return true;
}
