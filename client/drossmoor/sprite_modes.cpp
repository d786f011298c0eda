// Drawing in interface pixels (UI mode) and real pixels (map mode): the sprite manager's mode,
// its projection, the batch draw's nearest filtering of magnified interface art, and the
// draw-size defaults of the text measures.
#include "render/sprite_manager.h"

#include "drossmoor/options.h"
#include "game_options.h"
#include "render/gl_check.h"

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
    uiMode = ui;
    ApplyProjection();
}

void SpriteManager::ApplyProjection()
{
    constexpr const char* kFunc = "SpriteManager::ApplyProjection";
    GL(kFunc, gluStuffOrtho( projectionMatrixCM[ 0 ], 0.0f, (float) GetDrawWidth(), (float) GetDrawHeight(), 0.0f, -1.0f, 1.0f ));
    projectionMatrixCM = Transpose(projectionMatrixCM);
}

void SpriteManager::Flush()
{
    constexpr const char* kFunc = "SpriteManager::Flush";
    if (!UploadQueue())
        return;
    // At whole-number scales interface art is magnified without smoothing; the texture keeps
    // its own filters for every other draw.
    const bool wholeScale = UiScale > 100 && UiScale % 100 == 0;
    size_t firstSprite = 0;
    for (const DipData& dip : dipQueue) {
        Effect* effect = dip.SourceEffect;
        GL(kFunc, glUseProgram( effect->Program ));
        if (effect->ZoomFactor != -1)
            GL(kFunc, glUniform1f( effect->ZoomFactor, GameOpt.SpritesZoom ));
        if (effect->ProjectionMatrix != -1)
            GL(kFunc, glUniformMatrix4fv( effect->ProjectionMatrix, 1, GL_FALSE, projectionMatrixCM[ 0 ] ));

        const bool nearest = uiMode && wholeScale && effect->ColorMap != -1 && dip.SourceTexture &&
                             dip.SourceTexture->Samples == 0;
        GLint saved_mag = 0;
        GLint saved_min = 0;
        if (dip.SourceTexture) {
            if (dip.SourceTexture->Samples)
                GL(kFunc, glBindTexture( GL_TEXTURE_2D_MULTISAMPLE, dip.SourceTexture->Id ));
            else
                GL(kFunc, glBindTexture( GL_TEXTURE_2D, dip.SourceTexture->Id ));
        }
        if (nearest) {
            GL(kFunc, glGetTexParameteriv( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &saved_mag ));
            GL(kFunc, glGetTexParameteriv( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &saved_min ));
            GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST ));
            GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST ));
        }

        DrawDipPasses(dip, firstSprite);

        if (nearest) {
            GL(kFunc, glBindTexture( GL_TEXTURE_2D, dip.SourceTexture->Id ));
            GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, saved_mag ));
            GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, saved_min ));
        }
        firstSprite += dip.SpritesCount;
    }
    ResetQueue();
}

int SpriteManager::CountTextLines(int width, int height, const char* text, int font)
{
    Font* f = GetFont(font);
    if (!f)
        return 0;
    if (!text || !*text)
        return height / (FontLineHeight(f) + FontLineSpacing(f));
    // Exactly 0 means the whole draw area of the current mode; negative sizes stay.
    if (width == 0)
        width = GetDrawWidth();
    if (height == 0)
        height = GetDrawHeight();
    TextLayout layout;
    if (!LayoutText(f, width, height, text, 0, layout))
        return 0;
    return layout.Lines;
}

bool SpriteManager::GetTextInfo(int width, int height, const char* text, int font, int flags,
                                int& tw, int& th, int& lines)
{
    tw = th = lines = 0;
    if (width <= 0)
        width = GetDrawWidth();
    if (height <= 0)
        height = GetDrawHeight();
    Font* f = GetFont(font);
    if (!f)
        return false;
    TextLayout layout;
    if (!LayoutText(f, width, height, text, static_cast<uint32_t>(flags), layout))
        return false;
    lines = layout.Lines;
    th = lines * FontLineHeight(f) + (lines - 1) * FontLineSpacing(f);
    tw = layout.Width;
    return true;
}
