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

SavedFilters SetNearestFilters()
{
    constexpr const char* kFunc = "SpriteManager::Flush";
    GLint saved_mag = 0;
    GLint saved_min = 0;
    GL(kFunc, glGetTexParameteriv( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &saved_mag ));
    GL(kFunc, glGetTexParameteriv( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &saved_min ));
    GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST ));
    GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST ));
    return {saved_mag, saved_min};
}

void RestoreFilters(const DipData& dip, const SavedFilters& saved)
{
    constexpr const char* kFunc = "SpriteManager::Flush";
    const GLint saved_mag = saved.mag;
    const GLint saved_min = saved.min;
    GL(kFunc, glBindTexture( GL_TEXTURE_2D, dip.SourceTexture->Id ));
    GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, saved_mag ));
    GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, saved_min ));
}
