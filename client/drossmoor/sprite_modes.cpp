#include "drossmoor/sprite_modes.h"

#include "drossmoor/options.h"
#include "engine/game_options.h"
#include "engine/render/gl_check.h"

int SpriteManager::GetDrawWidth()
{
    return uiMode ? GameOpt.ScreenWidth : RealScreenWidth;
}

int SpriteManager::GetDrawHeight()
{
    return uiMode ? GameOpt.ScreenHeight : RealScreenHeight;
}

void SpriteManager::SetUiMode(bool ui)
{
    if (ui == static_cast<bool>(uiMode))
        return;
    // What is queued was placed in the old mode's pixels.
    Flush();
    ++ModeSwitchCount;
    SetModeWithoutFlush(ui);
}

void SpriteManager::SetModeWithoutFlush(bool ui)
{
    uiMode = ui;
    ApplyProjection();
}

void SpriteManager::ApplyProjection()
{
    constexpr const char* kFunc = "SpriteManager::ApplyProjection";
    GL(kFunc, gluStuffOrtho( projectionMatrixCM[ 0 ], 0.0f, (float) GetDrawWidth(), (float) GetDrawHeight(), 0.0f, -1.0f, 1.0f ));
    projectionMatrixCM = Transpose(projectionMatrixCM);
}

// At whole-number scales interface art is magnified without smoothing; the texture keeps its
// own filters for every other draw.
bool MagnifiesWithoutSmoothing(bool uiMode, const DipData& dip)
{
    const bool wholeScale = UiScale > 100 && UiScale % 100 == 0;
    return uiMode && wholeScale && dip.SourceEffect->ColorMap != -1 && dip.SourceTexture &&
           dip.SourceTexture->Samples == 0;
}
