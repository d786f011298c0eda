// 3D sprites: a model rendered into the model targets and cut out as a sprite. Between renders
// the model renderer keeps the window's real size (drossmoor/window_targets.h).
#include "engine/render/sprite_manager.h"

#include <algorithm>

#include "drossmoor/window_targets.h"
#include "engine/log.h"
#include "engine/render/animation3d.h"

bool SpriteManager::Ensure3dTargets(int size)
{
    if (size3d == size && rt3D.FBO)
        return true;
    // Zero until the rebuild succeeds, so a failure here makes the next call build the targets
    // again.
    size3d = 0;
    rt3DMS.Release();
    if (!CreateRenderTarget(rt3D, true, false, size, size, true))
        return false;
    // Multisampling is optional: without it the model is drawn straight into rt3D.
    if (MultisampleCount() > 0 && effectFlushRTMS)
        CreateRenderTarget(rt3DMS, true, true, size, size, true);
    size3d = size;
    return true;
}

// Cuts the drawn part out of the target and makes a sprite of it. When fits comes back false,
// Render3dSprite tries again with a larger target.
uint32_t SpriteManager::SpriteFromTarget(RenderTarget& rt, Animation3d* anim, bool& fits)
{
    fits = false;
    std::vector<uint32_t> pixels;
    if (!ReadRenderTarget(rt, pixels))
        return 0;
    const int w = rt.TargetTexture->Width;
    const int h = rt.TargetTexture->Height;
    // The box starts inside out, so right stays -1 if no pixel has any alpha.
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            if (pixels[static_cast<size_t>(y) * w + x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        // Nothing was drawn: there is no sprite to make, and a larger target would not help.
        fits = true;
        return 0;
    }
    // A picture touching the edge may have been cut off there. In a target 512 wide, a right edge
    // of 511 is refused and 510 is accepted.
    if (left == 0 || top == 0 || right == w - 1 || bottom == h - 1)
        return 0;
    fits = true;
    // Both bounds are inclusive: 100 to 199 is 100 pixels.
    const int sw = right - left + 1;
    const int sh = bottom - top + 1;
    std::vector<uint32_t> cut(static_cast<size_t>(sw) * sh);
    for (int y = 0; y < sh; y++)
        for (int x = 0; x < sw; x++)
            cut[static_cast<size_t>(y) * sw + x] =
                pixels[static_cast<size_t>(top + y) * w + left + x];
    uint32_t id = LoadSpriteFromPixels(sw, sh, cut.data());
    if (SpriteInfo* si = GetSpriteInfo(id)) {
        // Drawn at (x, y), the model's centre lands on (x, y).
        si->OffsX = left - w / 2;
        // With a target 512 high and top at 156, OffsY is -100.
        si->OffsY = top - h / 2;
        // A set Anim3d makes the map drawing skip its draw-area test and take the model's path for
        // contours.
        si->Anim3d = anim;
    }
    return id;
}

uint32_t SpriteManager::Render3dSprite(Animation3d* anim, int dir)
{
    constexpr const char* kFunc = "SpriteManager::Render3dSprite";
    if (!isInit || !anim)
        return 0;
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const int largest = std::min(2048, static_cast<int>(maxTexture));
    // Starting from the last size spares later models the growth steps. From 512 the size doubles
    // to 1024 and 2048 at most, or less if the driver's texture limit is lower.
    int size = size3d ? size3d : 512;
    for (;;) {
        if (!Ensure3dTargets(size))
            return 0;
        RenderTarget& drawTarget = rt3DMS.FBO ? rt3DMS : rt3D;
        const int w = drawTarget.TargetTexture->Width;
        const int h = drawTarget.TargetTexture->Height;

        // The model renderer's screen must match the target while drawing; it is set back right
        // after the target is popped.
        Animation3d::SetScreenSize(w, h);
        PushRenderTarget(drawTarget);
        ClearCurrentRenderTarget(0);
        ClearCurrentRenderTargetDS(true, false);
        anim->SetDir(dir);
        anim->Draw(w / 2, h / 2);
        PopRenderTarget();
        SetModelScreenToRealSize();

        // The multisampled picture is drawn into rt3D, the target SpriteFromTarget reads.
        if (rt3DMS.FBO) {
            PushRenderTarget(rt3D);
            ClearCurrentRenderTarget(0);
            gluStuffOrtho(projectionMatrixCM[0], 0.0f, static_cast<float>(w), static_cast<float>(h),
                          0.0f, -1.0f, 1.0f);
            // gluStuffOrtho leaves the translation at the row ends, and the projection is kept the
            // other way round.
            projectionMatrixCM = Transpose(projectionMatrixCM);
            const Rect region{0, 0, w, h};
            DrawRenderTarget(rt3DMS, false, &region, &region);
            PopRenderTarget();
            // The projection was overwritten by hand above, so it is applied anew before anything
            // else is drawn.
            ApplyProjection();
            RefreshViewPort();
        }

        bool fits = false;
        uint32_t id = SpriteFromTarget(rt3D, anim, fits);
        if (fits)
            return id;
        if (size * 2 > largest) {
            WriteLogF(kFunc, " - Size of model is too big.\n");
            return 0;
        }
        size *= 2;
    }
}
