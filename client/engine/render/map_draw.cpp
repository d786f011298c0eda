// The hex manager's map drawing: the sprite trees into the map target, contours into the
// contour target, then both onto the current target. Runs in map pixels; which sprites are drawn
// and where contours go are the product's to decide (drossmoor/sprite_culling.h).
#include "engine/hex_manager.h"

#include "drossmoor/options.h"
#include "drossmoor/sprite_culling.h"
#include "engine/game_options.h"
#include "engine/render/gl_check.h"
#include "engine/render/sprite_manager.h"

#include <algorithm>
#include <cmath>

bool HexManager::DrawMap()
{
    if (!IsMapLoaded() || !EnsureMapTarget())
        return false;
    RefreshTrees();
    SprMngr.Flush();
    contourL = contourT = contourR = contourB = 0;
    SprMngr.PushRenderTarget(*rtMap);
    SprMngr.ClearCurrentRenderTarget(0xFF000000);
    drawnSprites = 0;
    if (GameOpt.ShowTile)
        drawnSprites += DrawSprites(tilesTree, false, 0, 255);
    drawnSprites += DrawSprites(mainTree, true, DRAW_ORDER_FLAT, DRAW_ORDER_FLAT_END);
    drawnSprites += DrawSprites(mainTree, true, DRAW_ORDER_FLAT_END + 1, DRAW_ORDER_LAST);
    if (GameOpt.ShowRoof)
        drawnSprites += DrawSprites(roofTree, false, 0, 255);
    if (showHex)
        drawnSprites += DrawSprites(gridTree, false, 0, 255);
    SprMngr.Flush();
    DrawContours();
    // Only the part of the contour target that this frame's contours reached is laid over.
    if (contourR > contourL && contourB > contourT) {
        const Rect region{contourL, contourT, contourR, contourB};
        SprMngr.DrawRenderTarget(SprMngr.rtContours, true, &region, &region);
        SprMngr.Flush();
    }
    SprMngr.PopRenderTarget();
    // The map target is opaque: copied, not blended.
    SprMngr.DrawRenderTarget(*rtMap, false);
    return true;
}

bool HexManager::EnsureMapTarget()
{
    if (rtMap)
        return true;
    if (!SprMngr.IsInit())
        return false;
    auto rt = std::make_unique<RenderTarget>();
    if (!SprMngr.CreateRenderTarget(*rt, true, false, 0, 0, false))
        return false;
    rtMap = std::move(rt);
    return true;
}

// Sprites stand on their bottom centre; the picture's and the owner's offsets move them.
void HexManager::SpriteTopLeft(const Sprite& spr, const SpriteInfo& si, int& x, int& y) const
{
    x = spr.ScrX - si.Width / 2 + si.OffsX + ScrOx;
    y = spr.ScrY - si.Height + si.OffsY + ScrOy;
    if (spr.OffsX)
        x += *spr.OffsX;
    if (spr.OffsY)
        y += *spr.OffsY;
}

int HexManager::DrawSprites(Sprites& tree, bool collectContours, int minOrder, int maxOrder)
{
    const float zoom = GameOpt.SpritesZoom;
    const DrawArea area = CurrentDrawArea();
    int drawn = 0;
    for (size_t i = 0; i < tree.Size(); ++i) {
        const Sprite& spr = tree[i];
        if (spr.DrawOrder < minOrder || spr.DrawOrder > maxOrder)
            continue;
        SpriteInfo* si = SprMngr.GetSpriteInfo(spr.Id());
        if (!si || !si->Surface)
            continue;
        int x, y;
        SpriteTopLeft(spr, *si, x, y);
        if (!si->Anim3d && IsSpriteOutsideDrawArea(area, x, y, si->Width, si->Height))
            continue;
        uint32_t color = spr.Color;
        if (spr.Alpha && *spr.Alpha != 0xFF)
            color = (static_cast<uint32_t>(*spr.Alpha) << 24) |
                    ((color ? color : 0xFFFFFFFFu) & 0xFFFFFF);
        Effect* effect = spr.DrawEffect && *spr.DrawEffect ? *spr.DrawEffect
                         : si->DrawEffect                  ? si->DrawEffect
                                                           : SprMngr.effectGeneric;
        SprMngr.QueueQuad(si->Surface, effect, x / zoom, y / zoom, (x + si->Width) / zoom,
                          (y + si->Height) / zoom, si->SprRect[0], si->SprRect[1], si->SprRect[2],
                          si->SprRect[3], color);
        ++drawn;
        if (collectContours && spr.ContourType)
            CollectContour(x, y, si, spr);
    }
    return drawn;
}

bool HexManager::CollectContour(int x, int y, const SpriteInfo* si, const Sprite& spr)
{
    Effect* effect = SprMngr.effectContour;
    if (!effect || IsContourOffRealScreen(x, y, si->Width, si->Height, si->Anim3d != nullptr))
        return true;
    const float zoom = GameOpt.SpritesZoom;
    const float texW = static_cast<float>(si->Surface->Width);
    const float texH = static_cast<float>(si->Surface->Height);
    const float u0 = si->SprRect[0], v0 = si->SprRect[1], u1 = si->SprRect[2], v1 = si->SprRect[3];
    float left, top, right, bottom;
    float tl, tt, tr, tb;
    if (si->Anim3d) {
        // A model's outline is taken at zoom 1 over its real-pixel rectangle, widened and
        // clamped to the window; the texture follows the rectangle over the model's picture.
        Rect model{static_cast<int>(x / zoom), static_cast<int>(y / zoom),
                   static_cast<int>((x + si->Width) / zoom),
                   static_cast<int>((y + si->Height) / zoom)};
        Rect r = ContourRectFor3d(model);
        const float perX = (u1 - u0) / std::max(1, model.W());
        const float perY = (v1 - v0) / std::max(1, model.H());
        left = static_cast<float>(r.L);
        top = static_cast<float>(r.T);
        right = static_cast<float>(r.R);
        bottom = static_cast<float>(r.B);
        tl = u0 + (r.L - model.L) * perX;
        tr = u0 + (r.R - model.L) * perX;
        tt = v0 + (r.T - model.T) * perY;
        tb = v0 + (r.B - model.T) * perY;
    } else {
        // One texel around the sprite, so the outline has room outside it.
        left = (x - 1) / zoom;
        top = (y - 1) / zoom;
        right = (x + si->Width + 1) / zoom;
        bottom = (y + si->Height + 1) / zoom;
        tl = u0 - 1.0f / texW;
        tt = v0 - 1.0f / texH;
        tr = u1 + 1.0f / texW;
        tb = v1 + 1.0f / texH;
    }
    const bool first = contourR <= contourL;
    // The region in real pixels, one pixel wider for the rounding of the zoom.
    const int rl = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int rt = std::max(0, static_cast<int>(std::floor(top)) - 1);
    const int rr = std::min(RealScreenWidth, static_cast<int>(std::ceil(right)) + 1);
    const int rb = std::min(RealScreenHeight, static_cast<int>(std::ceil(bottom)) + 1);
    if (rr > rl && rb > rt) {
        contourL = first ? rl : std::min(contourL, rl);
        contourT = first ? rt : std::min(contourT, rt);
        contourR = first ? rr : std::max(contourR, rr);
        contourB = first ? rb : std::max(contourB, rb);
    }
    // Drawn after the trees, all in one visit to the contour target: the sprites' own batches
    // are not cut at every outline.
    pendingContours.push_back({si->Surface, left, top, right, bottom, tl, tt, tr, tb,
                               spr.ContourColor ? spr.ContourColor : 0xFFFFFF00,
                               std::min(u0, u1), std::min(v0, v1), std::max(u0, u1),
                               std::max(v0, v1)});
    return true;
}

void HexManager::DrawContours()
{
    constexpr const char* kFunc = "HexManager::DrawContours";
    Effect* effect = SprMngr.effectContour;
    if (pendingContours.empty() || !effect)
        return;
    SprMngr.PushRenderTarget(SprMngr.rtContours);
    SprMngr.ClearCurrentRenderTarget(0);
    // One batch each: the border of the sprite's place in its page is the effect's uniform.
    for (const PendingContour& c : pendingContours) {
        SprMngr.QueueQuad(c.Surface, effect, c.L, c.T, c.R, c.B, c.U0, c.V0, c.U1, c.V1, c.Color);
        GL(kFunc, glUseProgram( effect->Program ));
        GL(kFunc, glUniform4f( glGetUniformLocation(effect->Program, "SpriteBorder"), c.Border[0], c.Border[1], c.Border[2], c.Border[3] ));
        SprMngr.Flush();
    }
    SprMngr.PopRenderTarget();
    pendingContours.clear();
}
